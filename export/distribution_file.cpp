#include "export/distribution_file.h"

#include "probability/number_text.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace qz {

namespace {

// The kinds of failure the messages tell apart, in the order of the message table.
enum class Kind { FileNotFound, PathNotFound, TooManyOpenFiles, AccessDenied, Other };

// The one table of the messages; "%d" stands for the error number.
constexpr std::array<std::string_view, 5> kMessages{
    "Datei nicht gefunden",       // 2 (file not found)
    "Ungültiger Dateiname",       // 3 (path not found)
    "Zu viele geöffnete Dateien", // 4 (too many open files)
    "Dateizugriff verweigert",    // 5 (access denied)
    "E/A-Fehler %d",              // any other code
};

Kind KindOf(int errorNumber, InOutStep step) {
    switch (errorNumber) {
    case ENOENT:
        return step == InOutStep::Create ? Kind::PathNotFound : Kind::FileNotFound;
    case ENOTDIR:
        return Kind::PathNotFound;
    case EMFILE:
    case ENFILE:
        return Kind::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
        return Kind::AccessDenied;
    default:
        return Kind::Other;
    }
}

} // namespace

std::string InOutErrorMessage(int errorNumber, InOutStep step) {
    std::string message(kMessages[static_cast<std::size_t>(KindOf(errorNumber, step))]);
    if (const auto at = message.find("%d"); at != std::string::npos) {
        message.replace(at, 2, IntegerText(errorNumber));
    }
    return message;
}

std::string InOutErrorMessage(int errorNumber) {
    return InOutErrorMessage(errorNumber, InOutStep::Other);
}

InOutError::InOutError(int errorNumber, InOutStep step)
    : std::runtime_error(InOutErrorMessage(errorNumber, step)), errorNumber_(errorNumber) {}

InOutError::InOutError(int errorNumber) : InOutError(errorNumber, InOutStep::Other) {}

void TextOutput::Write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw InOutError(errno);
        }
        if (written == 0) {
            throw InOutError(EIO); // no progress and no error number: report it as such
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void TextOutput::WriteLine(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line.append("\r\n");
    Write(line);
}

namespace {

// The open file; closed by Close, checked, or else released without a check when an
// earlier step failed.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) {
        do {
            fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) {
            throw InOutError(errno, InOutStep::Create);
        }
    }
    ~OutputFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int Fd() const { return fd_; }

    void Close() {
        const int fd = fd_;
        fd_ = -1; // released by close() whatever it reports; never closed twice
        if (::close(fd) != 0 && errno != EINTR) {
            throw InOutError(errno);
        }
    }

private:
    int fd_ = -1;
};

} // namespace

void WriteTextFile(const std::string& path, const std::function<void(TextOutput&)>& write) {
    OutputFile file(path);
    TextOutput out(file.Fd());
    write(out);
    file.Close();
}

std::string EntryProbabilityText(double entry) {
    return ProbabilityText(static_cast<long double>(entry)); // widening is exact
}

void WriteDistributionText(TextOutput& out, const CumulativeCounts& counts,
                           std::span<const double> table, const EntryFormatter& format) {
    // Line 1: the labels, tab-separated, no tab after the last.
    std::string labels;
    for (const auto& type : kDieTypes) {
        if (!labels.empty()) {
            labels += '\t';
        }
        labels += type.label;
    }
    out.WriteLine(labels);

    // Line 2: the count of each die type, each followed by a tab; each number one step.
    std::int32_t previous = 0;
    for (const std::int32_t cumulative : counts) {
        out.Write(IntegerText(cumulative - previous) + '\t');
        previous = cumulative;
    }
    out.WriteLine("");

    out.WriteLine("k:\tP(X>k):");

    for (std::size_t k = 0; k < table.size(); ++k) {
        out.WriteLine(IntegerText(static_cast<std::int32_t>(k)) + '\t' + format(table[k]));
    }
}

void WriteDistributionFile(const std::string& path, const CumulativeCounts& counts,
                           std::span<const double> table, const EntryFormatter& format) {
    WriteTextFile(path,
                  [&](TextOutput& out) { WriteDistributionText(out, counts, table, format); });
}

void WriteDistribution(int fd, const CumulativeCounts& counts, std::span<const double> table,
                       const EntryFormatter& format) {
    TextOutput out(fd);
    WriteDistributionText(out, counts, table, format);
}

void WriteDistributionFile(const std::string& path, const CumulativeCounts& counts,
                           std::span<const double> table) {
    WriteDistributionFile(path, counts, table, EntryProbabilityText);
}

void WriteDistribution(int fd, const CumulativeCounts& counts, std::span<const double> table) {
    WriteDistribution(fd, counts, table, EntryProbabilityText);
}

} // namespace qz

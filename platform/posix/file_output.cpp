#include "platform/file_output.h"

#include "platform/posix/error_kind.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qz::platform {

FailureKind KindOfErrno(int errorNumber, bool creating) {
    switch (errorNumber) {
    case ENOENT:
        return creating ? FailureKind::PathNotFound : FailureKind::FileNotFound;
    case ENOTDIR:
        return FailureKind::PathNotFound;
    case EMFILE:
    case ENFILE:
        return FailureKind::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
        return FailureKind::AccessDenied;
    default:
        return FailureKind::Other;
    }
}

namespace {

enum class Step { Create, Other };

[[noreturn]] void Fail(int errorNumber, Step step = Step::Other) {
    throw InOutError(KindOfErrno(errorNumber, step == Step::Create), errorNumber);
}

// The open file; closed by Close, checked, or else released without a check when an
// earlier step failed.
class OutputFile {
public:
    explicit OutputFile(const std::string& path) {
        do {
            fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) {
            Fail(errno, Step::Create);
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
            Fail(errno);
        }
    }

private:
    int fd_ = -1;
};

} // namespace

void DescriptorOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
        }
        if (written == 0) {
            Fail(EIO); // no progress and no error number: report it as such
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill) {
    OutputFile file(path);
    DescriptorOutput out(file.Fd());
    fill(out);
    file.Close();
}

} // namespace qz::platform

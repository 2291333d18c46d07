#pragma once

#include "probability/dice.h"

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qz {

// The step that failed, as far as it changes the message: when a file is created, ENOENT
// means a missing folder ("Ungültiger Dateiname"); at any other step a missing file
// ("Datei nicht gefunden").
enum class InOutStep { Other, Create };

// The input/output error of the export: the system's error number and its German message.
class InOutError : public std::runtime_error {
public:
    explicit InOutError(int errorNumber);
    InOutError(int errorNumber, InOutStep step);
    int ErrorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

// The German message for an error number ("Dateizugriff verweigert", "E/A-Fehler 28", ...).
// Linux numbers map onto the four named kinds: ENOENT "Datei nicht gefunden"
// (creating: "Ungültiger Dateiname"), ENOTDIR "Ungültiger Dateiname", EMFILE and ENFILE
// "Zu viele geöffnete Dateien", EACCES, EPERM and EROFS "Dateizugriff verweigert"; any
// other number n gives "E/A-Fehler n".
std::string InOutErrorMessage(int errorNumber);
std::string InOutErrorMessage(int errorNumber, InOutStep step);

// Text output to an open file descriptor, one checked step at a time: each call hands its
// text to the system at once (no buffer is kept) and throws InOutError on failure.
class TextOutput {
public:
    explicit TextOutput(int fd) : fd_(fd) {}
    void Write(std::string_view text);
    void WriteLine(std::string_view text); // text and CR LF, one step

private:
    int fd_;
};

// Creates path, or truncates it when it exists (write only, mode 0666 less the umask),
// lets write fill it, and closes it; creation, every step of write and the closing are
// checked, and the file is released on every path, also when write throws.
void WriteTextFile(const std::string& path, const std::function<void(TextOutput&)>& write);

// The second field of a table row: the probability text of the stored double.
using EntryFormatter = std::function<std::string(double entry)>;
std::string EntryProbabilityText(double entry);

// The export file into an output: the die labels, the pool of the cumulative
// counts, the header and one row per table entry, CR LF line ends.
void WriteDistributionText(TextOutput& out, const CumulativeCounts& counts,
                           std::span<const double> table, const EntryFormatter& format);

// Creates or truncates path and writes the export file: die labels, the pool of the
// cumulative counts, the header and one row per table entry, CR LF line ends.
// Throws InOutError at the first step that fails; the file is closed on every path.
void WriteDistributionFile(const std::string& path, const CumulativeCounts& counts,
                           std::span<const double> table);

// The same bytes to an open file descriptor (standard output of the command-line tool).
void WriteDistribution(int fd, const CumulativeCounts& counts, std::span<const double> table);

// The same with another text in the second field of each row (the tool's --hex).
void WriteDistributionFile(const std::string& path, const CumulativeCounts& counts,
                           std::span<const double> table, const EntryFormatter& format);
void WriteDistribution(int fd, const CumulativeCounts& counts, std::span<const double> table,
                       const EntryFormatter& format);

} // namespace qz

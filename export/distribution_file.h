#pragma once

#include "probability/dice.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace qz {

// The input/output error of the export: the system's error number and its German message.
class InOutError : public std::runtime_error {
public:
    explicit InOutError(int errorNumber);
    int ErrorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

// The German message for an error number ("Dateizugriff verweigert", "E/A-Fehler 28", ...).
std::string InOutErrorMessage(int errorNumber);

// Creates or truncates path and writes the export file: die labels, the pool of the
// cumulative counts, the header and one row per table entry, CR LF line ends.
// Throws InOutError at the first step that fails; the file is closed on every path.
void WriteDistributionFile(const std::string& path, const CumulativeCounts& counts,
                           std::span<const double> table);

// The same bytes to an open file descriptor (standard output of the command-line tool).
void WriteDistribution(int fd, const CumulativeCounts& counts, std::span<const double> table);

} // namespace qz

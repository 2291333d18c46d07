#pragma once

#include "platform/file_output.h"
#include "probability/dice.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qz {

using platform::InOutError;

// Text lines to an output, one checked step at a time: each call hands its text to the
// system at once (no buffer is kept) and throws InOutError on failure.
class TextOutput {
public:
    explicit TextOutput(platform::ByteOutput& out) : out_(out) {}
    void Write(std::string_view text) { out_.Write(text); }
    void WriteLine(std::string_view text); // text and CR LF, one step

private:
    platform::ByteOutput& out_;
};

// Creates path, or replaces it when it exists, with the lines write makes. A failure, also
// an exception out of write, leaves an existing file as it was and creates none (devices
// and pipes are written in place; see platform::WriteFile).
void WriteTextFile(const std::string& path, const std::function<void(TextOutput&)>& write);

// The second field of a table row, made from the stored double.
using EntryFormatter = std::function<std::string(double entry)>;
// The probability text of the entry, widened exactly, with the given separator.
EntryFormatter ProbabilityEntries(char decimalSeparator);

// The export file: the die labels, the pool of the cumulative counts, the header and one
// row per table entry, CR LF line ends.
void WriteDistributionText(TextOutput& out, const CumulativeCounts& counts,
                           std::span<const double> table, const EntryFormatter& format);

// The export file at path, created or replaced as a whole. Throws InOutError at the first
// step that fails; the file is then as it was before.
void WriteDistributionFile(const std::string& path, const CumulativeCounts& counts,
                           std::span<const double> table, const EntryFormatter& format);
void WriteDistributionFile(const std::string& path, const CumulativeCounts& counts,
                           std::span<const double> table, char decimalSeparator);

// The same bytes to an open output (standard output of the command-line tool).
void WriteDistribution(platform::ByteOutput& out, const CumulativeCounts& counts,
                       std::span<const double> table, const EntryFormatter& format);

} // namespace qz

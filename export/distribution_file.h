#pragma once

#include "probability/dice.h"

#include <functional>
#include <span>
#include <string>

// The files the program exports, as the bytes they hold. Writing them is the caller's part
// (platform::WriteFile, or standard output), so every front end shares one formatter.
namespace qz {

// The second field of a table row, made from the stored double.
using EntryFormatter = std::function<std::string(double entry)>;
// The probability text of the entry, widened exactly, with the given separator.
EntryFormatter ProbabilityEntries(char decimalSeparator);

// The export file: the die labels, the pool of the cumulative counts, the header and one
// row k, P(X>k) per table entry; tab-separated, CR LF line ends.
std::string DistributionFileText(const CumulativeCounts& counts, std::span<const double> table,
                                 char decimalSeparator);
std::string DistributionFileText(const CumulativeCounts& counts, std::span<const double> table,
                                 const EntryFormatter& format);

} // namespace qz

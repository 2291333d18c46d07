#pragma once

#include <span>
#include <string>
#include <vector>

namespace qz {

// The table of every step: line 1 "TS" and the columns 0 to N, then one line per row, its
// step (the first row being kMinStep) and the probability texts of its entries;
// tab-separated, CR LF line ends. N + 1 is the length of the longest row.
std::string StepTableText(std::span<const std::vector<double>> rows, char decimalSeparator);

} // namespace qz

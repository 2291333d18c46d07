/*
 * Builds the distribution export file as one string, which the caller writes. The formatter
 * overload does the layout: the die labels, the count of each die type taken back out of the
 * cumulative counts, then one row per table entry. The separator overload only wraps
 * ProbabilityText in an EntryFormatter and forwards to it.
 */
#include "export/distribution_file.h"

#include "export/lines.h"
#include "probability/number_text.h"

#include <cstdint>

namespace qz {

EntryFormatter ProbabilityEntries(char decimalSeparator) {
    return [decimalSeparator](double entry) {
        // The stored double is widened before formatting, so the text is made in Extended.
        return ProbabilityText(WidenToExtended(entry), decimalSeparator);
    };
}

std::string DistributionFileText(const CumulativeCounts& counts, std::span<const double> table,
                                 const EntryFormatter& format) {
    std::string text;
    // Line 1: the labels, tab-separated, no tab after the last.
    for (const auto& type : kDieTypes) {
        if (!text.empty()) {
            text += '\t';
        }
        text += type.label;
    }
    text += kLineEnd;

    // Line 2: the count of each die type, each followed by a tab.
    std::int32_t previous = 0;
    for (const std::int32_t cumulative : counts) {
        // The counts are cumulative, so each die type's own count is the difference from the one
        // before; cumulative 2, 5, 5 gives 2, 3, 0.
        text += IntegerText(cumulative - previous);
        text += '\t';
        previous = cumulative;
    }
    text += kLineEnd;

    text += "k:\tP(X>k):";
    text += kLineEnd;
    for (std::size_t k = 0; k < table.size(); ++k) {
        text += IntegerText(static_cast<std::int32_t>(k));
        text += '\t';
        text += format(table[k]);
        text += kLineEnd;
    }
    return text;
}

std::string DistributionFileText(const CumulativeCounts& counts, std::span<const double> table,
                                 char decimalSeparator) {
    return DistributionFileText(counts, table, ProbabilityEntries(decimalSeparator));
}

} // namespace qz

/*
 * Builds the step table text. Every row is scanned first, because the longest row sets the header
 * columns. Rows shorter than that end early, with no padding tabs. With no rows the text is just
 * "TS" and a line end.
 */
#include "export/step_table.h"

#include "export/lines.h"
#include "probability/dice.h"
#include "probability/number_text.h"

#include <algorithm>
#include <cstdint>

namespace qz {

std::string StepTableText(std::span<const std::vector<double>> rows, char decimalSeparator) {
    std::size_t columns = 0;
    for (const auto& row : rows) {
        columns = std::max(columns, row.size());
    }
    std::string text = "TS";
    for (std::size_t k = 0; k < columns; ++k) {
        text += '\t';
        text += IntegerText(static_cast<std::int32_t>(k));
    }
    text += kLineEnd;
    // Rows are numbered by position, the first being kMinStep, each next one higher by one.
    std::int32_t step = kMinStep;
    for (const auto& row : rows) {
        text += IntegerText(step++);
        for (const double entry : row) {
            text += '\t';
            text += ProbabilityText(WidenToExtended(entry), decimalSeparator);
        }
        text += kLineEnd;
    }
    return text;
}

} // namespace qz

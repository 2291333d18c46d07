// The chart's expected numbers of chart_cases.h for the shell tests, one "x y" or one number
// a line, so that a screenshot is checked against the numbers the unit tests use.
// Usage: chart_cases curve | tick-rows | tick-columns
//   curve         the points of the step-10 curve up to 20 inside the chart
//   tick-rows     the rows of the vertical axis's ticks between its top and bottom rows
//   tick-columns  the columns of the horizontal axis's ticks (maximum 20) inside the chart
#include "tests/support/chart_cases.h"

#include <cstdio>
#include <string_view>

namespace support = qz::testing_support;

int main(int argc, char** argv) {
    const std::string_view what = argc == 2 ? argv[1] : "";
    if (what == "curve") {
        for (const auto& [x, y] : support::kStep10CurveTo20) {
            if (x < support::kChartWidth && y < support::kChartHeight) {
                std::printf("%d %d\n", x, y);
            }
        }
    } else if (what == "tick-rows") {
        for (const std::int32_t row : support::kVerticalTickRows) {
            if (row > 0 && row < support::kChartHeight) {
                std::printf("%d\n", row);
            }
        }
    } else if (what == "tick-columns") {
        for (const std::int32_t column : support::kTickColumns20) {
            if (column < support::kChartWidth) {
                std::printf("%d\n", column);
            }
        }
    } else {
        std::fprintf(stderr, "usage: chart_cases curve | tick-rows | tick-columns\n");
        return 2;
    }
    return 0;
}

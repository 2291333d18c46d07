#include "window/chart_geometry.h"

#include "extended/extended.h"

#include <algorithm>
#include <cstddef>

namespace qz {

namespace {

// The one place where the chart's coordinates, extended values, become whole pixels:
// rounded to nearest, ties to even.
std::int32_t Nearest(const Extended& value) {
    return static_cast<std::int32_t>(RoundHalfEven(value));
}

// (W * b) / n: the column of tick b and of the curve's point b.
std::int32_t Column(std::int32_t width, std::int32_t b, std::int32_t n) {
    return Nearest(Extended(width * b) / Extended(n));
}

} // namespace

std::vector<std::int32_t> VerticalTickRows(std::int32_t height) {
    std::vector<std::int32_t> rows;
    rows.reserve(11);
    for (std::int32_t i = 0; i <= 10; ++i) {
        rows.push_back(Nearest(Extended(height * i) / Extended(10)));
    }
    return rows;
}

std::vector<std::int32_t> HorizontalTickColumns(std::int32_t width, std::int32_t n) {
    std::vector<std::int32_t> columns;
    if (n < 1) {
        return columns;
    }
    columns.reserve(static_cast<std::size_t>(n) + 1);
    for (std::int32_t b = 0; b <= n; ++b) {
        columns.push_back(Column(width, b, n));
    }
    return columns;
}

std::vector<ChartPoint> CurvePoints(std::int32_t width, std::int32_t height,
                                    const std::vector<double>& distribution, std::int32_t n) {
    std::vector<ChartPoint> points;
    if (n < 1 || distribution.empty()) {
        return points;
    }
    // The table has n + 1 entries after a distribution command; never read past it.
    const auto last =
        static_cast<std::int32_t>(std::min(static_cast<std::size_t>(n), distribution.size() - 1));
    const Extended h(height);
    points.reserve(static_cast<std::size_t>(last) + 1);
    for (std::int32_t k = 0; k <= last; ++k) {
        const Extended p = WidenToExtended(distribution[static_cast<std::size_t>(k)]);
        points.push_back({Column(width, k, n), Nearest(h * (Extended(1) - p))});
    }
    return points;
}

std::int32_t ReadoutIndex(std::int32_t width, std::int32_t lastIndex, std::int32_t x) {
    if (lastIndex < 1) {
        return 0;
    }
    // A chart narrower than its entries would give step 0; one column per entry then.
    const std::int64_t step = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(RoundHalfEven(Extended(width - 1) / Extended(lastIndex))));
    const auto k = static_cast<std::int32_t>(static_cast<std::int64_t>(x) / step);
    // Dragged at least one step left of the chart there is no entry: show the first.
    return std::clamp(k, std::int32_t{0}, lastIndex);
}

} // namespace qz

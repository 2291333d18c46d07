#pragma once

// The chart's arithmetic, apart from any widget: where the ticks, the curve's points and the
// readout's entry fall on a chart of W x H pixels. Every coordinate that comes from a
// quotient or a probability is an extended-precision value rounded to the nearest integer,
// ties to even (76.5 gives 76, 229.5 gives 230); integer products before it are 32-bit.

#include <cstdint>
#include <vector>

namespace qz {

struct ChartPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// Rows of the 11 vertical-axis ticks: (H * i) / 10 for i = 0 to 10. The last is H, one row
// below the chart.
std::vector<std::int32_t> VerticalTickRows(std::int32_t height);

// Columns of the n + 1 horizontal-axis ticks: (W * b) / n for b = 0 to n; none for n < 1.
// The last is W, one column right of the chart.
std::vector<std::int32_t> HorizontalTickColumns(std::int32_t width, std::int32_t n);

// The curve's points for k = 0 up to n (never past the table's last entry):
// ((W * k) / n, H * (1 - P(X > k))), so P = 1 is row 0 and P = 0 row H. None for n < 1 or an
// empty table.
std::vector<ChartPoint> CurvePoints(std::int32_t width, std::int32_t height,
                                    const std::vector<double>& distribution, std::int32_t n);

// The table entry the readout shows for pointer column x on a chart of the given width, for
// a table whose last index is lastIndex: x div ((width - 1) / lastIndex), the divisor
// rounded and the quotient truncated towards zero, then limited to 0..lastIndex.
std::int32_t ReadoutIndex(std::int32_t width, std::int32_t lastIndex, std::int32_t x);

} // namespace qz

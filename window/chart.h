#pragma once

// The distribution chart on the window's three retained images: the chart imgP (red curve
// over blue ticks on white) and the marker strips imgcy (left) and imgcx (bottom), where the
// pointer marks are drawn in black and erased in white, the strips' transparent colour.

#include "calculator/calculator.h"
#include "window/raster.h"

#include <cstdint>
#include <vector>

namespace qz {

// The chart's images at their sizes of the control table, without bitmaps until first drawn.
struct ChartImages {
    ChartImages();

    RetainedImage imgP;
    RetainedImage imgcy;
    RetainedImage imgcx;
};

// The whole chart white.
void ClearChart(RetainedImage& chart);
// The 11 vertical-axis ticks and the n + 1 horizontal-axis ticks in blue.
void DrawAxisTicks(RetainedImage& chart, std::int32_t n);
// Clear, ticks, then the red curve of the table for maximum n. The maximum's label is the
// window's part.
void DrawDistribution(RetainedImage& chart, const std::vector<double>& distribution,
                      std::int32_t n);

// The marks at row y of imgcy and column x of imgcx: black to draw, white to erase.
void DrawCursorMarks(ChartImages& images, std::int32_t x, std::int32_t y);
void EraseCursorMarks(ChartImages& images, std::int32_t x, std::int32_t y);

// A pointer move over the chart at (x, y): the marks move from the state's last position to
// (x, y); with a table, the entry under column x goes to the window's probability label.
void ChartPointerMoved(CalculatorState& state, ChartImages& images, CalculatorWindow& window,
                       std::int32_t x, std::int32_t y, char decimalSeparator);

} // namespace qz

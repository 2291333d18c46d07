#pragma once

// The distribution chart on the window's three retained images: the chart imgP (red curve
// over blue ticks on white) and the marker strips imgcy (left) and imgcx (bottom), where the
// pointer marks are drawn in black and erased in white, the strips' transparent colour.

#include "calculator/calculator.h"
#include "window/controls.h"
#include "window/raster.h"

#include <cstdint>
#include <optional>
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
// (x, y). With a table, the entry under column x, whose readout the window shows.
std::optional<std::int32_t> ChartPointerMoved(CalculatorState& state, ChartImages& images,
                                              std::int32_t x, std::int32_t y);

// The chart's area: the rectangle of GroupBox5 that holds imgP and both strips, which a front
// end shows as one picture.
Place ChartAreaPlace();
// An image's rectangle in the area's coordinates.
Place InChartArea(ControlId image);
// The image that a point of the area reaches (the topmost whose rectangle holds it), or
// ControlId::Client where none is.
ControlId ImageInChartArea(std::int32_t x, std::int32_t y);

enum class ChartLayers : std::uint8_t {
    All,      // the chart and the marks
    MarksOnly // the strips' marks alone, for what lies between chart and strips (labels)
};

// The area as the window shows it: the background where an image has no bitmap yet or none
// lies, the chart's pixels over it, then the strips' pixels but their white ones. With the
// background kTransparent the picture can lie over the labels beside the chart: they show
// wherever it is transparent.
Raster ComposeChartArea(const ChartImages& images, Pixel background,
                        ChartLayers layers = ChartLayers::All);

} // namespace qz

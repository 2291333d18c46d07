#include "window/chart.h"

#include "probability/number_text.h"
#include "window/chart_geometry.h"
#include "window/controls.h"

namespace qz {

namespace {

RetainedImage ImageOf(ControlId id) {
    const Control& control = ControlOf(id);
    return RetainedImage(control.place.width, control.place.height, control.transparent);
}

// The marks beside the chart: black to draw them, white (transparent on a strip) to erase.
void PaintCursorMarks(ChartImages& images, std::int32_t x, std::int32_t y, Pixel color) {
    DrawingSurface& cx = images.imgcx.Canvas();
    DrawingSurface& cy = images.imgcy.Canvas();
    cx.SetPenColor(color);
    cy.SetPenColor(color);
    cy.MoveTo(0, y);
    cy.LineTo(4, y);
    const std::int32_t h = cx.ClientHeight();
    cx.MoveTo(x, h - 1);
    cx.LineTo(x, h - 5);
}

} // namespace

ChartImages::ChartImages()
    : imgP(ImageOf(ControlId::imgP)), imgcy(ImageOf(ControlId::imgcy)),
      imgcx(ImageOf(ControlId::imgcx)) {}

void ClearChart(RetainedImage& chart) {
    DrawingSurface& canvas = chart.Canvas();
    canvas.SetPenColor(kWhite);
    canvas.SetBrushColor(kWhite);
    canvas.Rectangle(0, 0, canvas.ClientWidth(), canvas.ClientHeight());
}

void DrawAxisTicks(RetainedImage& chart, std::int32_t n) {
    DrawingSurface& canvas = chart.Canvas();
    const std::int32_t h = canvas.ClientHeight();
    canvas.SetPenColor(kBlue);
    for (const std::int32_t y : VerticalTickRows(h)) {
        canvas.MoveTo(0, y);
        canvas.LineTo(2, y);
    }
    for (const std::int32_t x : HorizontalTickColumns(canvas.ClientWidth(), n)) {
        canvas.MoveTo(x, h - 1);
        canvas.LineTo(x, h - 3);
    }
}

void DrawDistribution(RetainedImage& chart, const std::vector<double>& distribution,
                      std::int32_t n) {
    ClearChart(chart);
    DrawAxisTicks(chart, n);

    DrawingSurface& canvas = chart.Canvas();
    canvas.SetPenColor(kRed);
    const std::vector<ChartPoint> points =
        CurvePoints(canvas.ClientWidth(), canvas.ClientHeight(), distribution, n);
    if (points.empty()) {
        return;
    }
    canvas.MoveTo(points.front().x, points.front().y);
    for (std::size_t k = 1; k < points.size(); ++k) {
        canvas.LineTo(points[k].x, points[k].y);
    }
}

void DrawCursorMarks(ChartImages& images, std::int32_t x, std::int32_t y) {
    PaintCursorMarks(images, x, y, kBlack);
}

void EraseCursorMarks(ChartImages& images, std::int32_t x, std::int32_t y) {
    PaintCursorMarks(images, x, y, kWhite);
}

void ChartPointerMoved(CalculatorState& state, ChartImages& images, CalculatorWindow& window,
                       std::int32_t x, std::int32_t y, char decimalSeparator) {
    EraseCursorMarks(images, state.lastMarkX, state.lastMarkY);
    state.lastMarkX = x;
    state.lastMarkY = y;
    DrawCursorMarks(images, x, y);
    if (state.distribution.empty()) {
        return;
    }
    const auto last = static_cast<std::int32_t>(state.distribution.size() - 1);
    // W is read from the chart at the moment of use, as the drawing does.
    const std::int32_t k = ReadoutIndex(images.imgP.Width(), last, x);
    window.SetProbabilityText(ReadoutText(
        k, WidenToExtended(state.distribution[static_cast<std::size_t>(k)]), decimalSeparator));
}

} // namespace qz

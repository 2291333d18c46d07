/*
 * Keeps the chart image and its two marker strips, sized and made transparent or not from the
 * control table, and draws the curve over blue ticks and the pointer marks on the strips.
 * ChartPointerMoved moves the marks using the last place kept in CalculatorState and maps the
 * pointer to an entry. The rest places the three images in their common bounding area and composes
 * them into one raster, strips over chart.
 */
#include "window/chart.h"

#include "probability/number_text.h"
#include "window/chart_geometry.h"
#include "window/controls.h"

#include <algorithm>
#include <array>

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
    // Pen and brush are both white, so the rectangle's frame and inside together blank the whole
    // image.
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
    // Each drawing starts from a blank image, so the previous curve is gone; with no points only
    // the ticks remain.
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

std::optional<std::int32_t> ChartPointerMoved(CalculatorState& state, ChartImages& images,
                                              std::int32_t x, std::int32_t y) {
    // Erase at the old place before drawing at the new: when the pointer has not moved, the
    // reverse order would erase the fresh marks. The marks move even when there is no distribution
    // to read.
    EraseCursorMarks(images, state.lastMarkX, state.lastMarkY);
    state.lastMarkX = x;
    state.lastMarkY = y;
    DrawCursorMarks(images, x, y);
    if (state.distribution.empty()) {
        return std::nullopt;
    }
    const auto last = static_cast<std::int32_t>(state.distribution.size() - 1);
    // W is read from the chart at the moment of use, as the drawing does.
    return ReadoutIndex(images.imgP.Width(), last, x);
}

namespace {

// Drawing order for composing: the strips come after the chart and so lie over it; the hit test
// walks the list backwards so the topmost image wins.
constexpr std::array<ControlId, 3> kAreaImages{ControlId::imgP, ControlId::imgcy, ControlId::imgcx};

const RetainedImage& AreaImage(const ChartImages& images, ControlId id) {
    // Any id other than the first two gives the horizontal strip.
    return id == ControlId::imgP    ? images.imgP
           : id == ControlId::imgcy ? images.imgcy
                                    : images.imgcx;
}

} // namespace

Place ChartAreaPlace() {
    // The union of the three places; the chart at x 10 with width 100 and a strip at x 4 with
    // width 5 give left 4 and width 106.
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (const ControlId id : kAreaImages) {
        const Place& place = ControlOf(id).place;
        left = first ? place.x : std::min(left, place.x);
        top = first ? place.y : std::min(top, place.y);
        right = first ? place.x + place.width : std::max(right, place.x + place.width);
        bottom = first ? place.y + place.height : std::max(bottom, place.y + place.height);
        first = false;
    }
    return {left, top, right - left, bottom - top};
}

Place InChartArea(ControlId image) {
    const Place area = ChartAreaPlace();
    const Place& place = ControlOf(image).place;
    return {place.x - area.x, place.y - area.y, place.width, place.height};
}

ControlId ImageInChartArea(std::int32_t x, std::int32_t y) {
    for (auto id = kAreaImages.rbegin(); id != kAreaImages.rend(); ++id) {
        const Place place = InChartArea(*id);
        if (x >= place.x && y >= place.y && x < place.x + place.width &&
            y < place.y + place.height) {
            return *id;
        }
    }
    // Client when the point lies in none of the images.
    return ControlId::Client;
}

Raster ComposeChartArea(const ChartImages& images, Pixel background, ChartLayers layers) {
    const Place area = ChartAreaPlace();
    Raster composed(area.width, area.height, background);
    for (const ControlId id : kAreaImages) {
        const RetainedImage& image = AreaImage(images, id);
        const Raster* picture = image.Picture();
        // With MarksOnly the chart itself is left out and only the strips land on the background.
        if (picture == nullptr || (id == ControlId::imgP && layers == ChartLayers::MarksOnly)) {
            continue; // no bitmap yet: what lies below shows
        }
        const Place place = InChartArea(id);
        for (std::int32_t y = 0; y < picture->Height(); ++y) {
            const Pixel* from = picture->Row(y);
            Pixel* to = composed.Row(place.y + y) + place.x;
            for (std::int32_t x = 0; x < picture->Width(); ++x) {
                // On a transparent image, white pixels are skipped, so the background or the chart
                // shows through.
                if (!image.Transparent() || !SameColor(from[x], kWhite)) {
                    to[x] = from[x] | 0xff000000u;
                }
            }
        }
    }
    return composed;
}

} // namespace qz

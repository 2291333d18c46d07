#include "ui/qt/chart.h"

#include "probability/number_text.h"
#include "ui/qt/caption.h"
#include "window/chart_geometry.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace qz {

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);

bool IsWhite(QRgb pixel) {
    return (pixel & 0x00ffffffu) == (kWhite & 0x00ffffffu);
}

} // namespace

void DrawingSurface::Plot(int x, int y, QRgb color) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) {
        return;
    }
    reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = color;
}

void DrawingSurface::FillRow(int y, int from, int to, QRgb color) {
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    std::fill(row + from, row + to, color);
}

// Row by row rather than pixel by pixel: the same pixels, a clear of the whole chart is one
// fill.
void DrawingSurface::Rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    const int width = image_.width();
    const int height = image_.height();
    if (pen_ == brush_ && x1 <= 0 && y1 <= 0 && x2 >= width && y2 >= height) {
        image_.fill(pen_);
        return;
    }
    const int left = std::max(x1, 0);
    const int right = std::min(x2, width);
    if (left >= right) {
        return;
    }
    for (int y = std::max(y1, 0); y < std::min(y2, height); ++y) {
        if (y == y1 || y == y2 - 1) {
            FillRow(y, left, right, pen_);
            continue;
        }
        FillRow(y, left, right, brush_);
        Plot(x1, y, pen_);
        Plot(x2 - 1, y, pen_);
    }
}

void DrawingSurface::MoveTo(int x, int y) {
    currentX_ = x;
    currentY_ = y;
}

// The integer Bresenham walk from the current point towards (x, y), stopping before
// (x, y): a 1-pixel line without its end point, so that a polyline paints each joint once.
// The walk starts at the current point, so at an exact tie the minor coordinate stays as it
// is (a line and its reverse may differ by such pixels).
void DrawingSurface::LineTo(int x, int y) {
    std::int64_t px = currentX_;
    std::int64_t py = currentY_;
    const std::int64_t ex = x;
    const std::int64_t ey = y;
    currentX_ = x;
    currentY_ = y;

    // A segment wholly beside the image paints nothing; skip walking it (a pointer dragged
    // far outside the window gives such marks).
    if (std::max(px, ex) < 0 || std::min(px, ex) >= image_.width() || std::max(py, ey) < 0 ||
        std::min(py, ey) >= image_.height()) {
        return;
    }

    const std::int64_t dx = std::llabs(ex - px);
    const std::int64_t dy = std::llabs(ey - py);
    const std::int64_t sx = px < ex ? 1 : -1;
    const std::int64_t sy = py < ey ? 1 : -1;
    const bool xMajor = dx >= dy;
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;
    std::int64_t decision = 2 * minor - major;
    for (std::int64_t i = 0; i < major; ++i) {
        Plot(static_cast<int>(px), static_cast<int>(py), pen_);
        if (decision > 0) {
            (xMajor ? py : px) += xMajor ? sy : sx;
            decision -= 2 * major;
        }
        decision += 2 * minor;
        (xMajor ? px : py) += xMajor ? sx : sy;
    }
}

RetainedImage::RetainedImage(QWidget* parent, bool transparent)
    : QWidget(parent), transparent_(transparent) {
    setAutoFillBackground(false);
    // Moves without a button held reach the handler too.
    setMouseTracking(true);
}

DrawingSurface& RetainedImage::Canvas() {
    if (!image_) {
        image_.emplace(std::max(width(), 0), std::max(height(), 0), QImage::Format_RGB32);
        image_->fill(kWhite);
        surface_.emplace(*image_);
    }
    // The caller draws now; the screen shows it at the next repaint, after the handler.
    update();
    return *surface_;
}

const QImage* RetainedImage::Picture() const {
    return image_ ? &*image_ : nullptr;
}

void RetainedImage::paintEvent(QPaintEvent*) {
    if (!image_) {
        return;
    }
    QPainter painter(this);
    if (!transparent_) {
        painter.drawImage(0, 0, *image_);
        return;
    }
    QImage shown = image_->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (IsWhite(row[x])) {
                row[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    painter.drawImage(0, 0, shown);
}

void RetainedImage::mouseMoveEvent(QMouseEvent* event) {
    if (!onMouseMove) {
        event->ignore();
        return;
    }
    // Qt grabs the pointer for any button pressed here; the image holds it only for the
    // left button. Otherwise a move counts only where this image is the top control (a
    // right-button drag over a strip or outside must not reach the chart).
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton) && parentWidget() != nullptr) {
        if (parentWidget()->childAt(mapToParent(pos)) != this) {
            event->ignore();
            return;
        }
    }
    onMouseMove(pos.x(), pos.y());
}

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

void DrawDistribution(const ChartView& view, const std::vector<double>& distribution,
                      std::int32_t n) {
    ClearChart(view.imgP);
    SetAutoSizedCaption(view.lbldiamax, QString::fromStdString(IntegerText(n)));
    DrawAxisTicks(view.imgP, n);

    DrawingSurface& canvas = view.imgP.Canvas();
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

namespace {

// The marks beside the chart: black to draw them, white (transparent on a strip) to erase.
void PaintCursorMarks(const ChartView& view, std::int32_t x, std::int32_t y, QRgb color) {
    DrawingSurface& cx = view.imgcx.Canvas();
    DrawingSurface& cy = view.imgcy.Canvas();
    cx.SetPenColor(color);
    cy.SetPenColor(color);
    cy.MoveTo(0, y);
    cy.LineTo(4, y);
    const std::int32_t h = cx.ClientHeight();
    cx.MoveTo(x, h - 1);
    cx.LineTo(x, h - 5);
}

} // namespace

void DrawCursorMarks(const ChartView& view, std::int32_t x, std::int32_t y) {
    PaintCursorMarks(view, x, y, kBlack);
}

void EraseCursorMarks(const ChartView& view, std::int32_t x, std::int32_t y) {
    PaintCursorMarks(view, x, y, kWhite);
}

void ChartPointerMoved(CalculatorState& state, const ChartView& view, CalculatorWindow& window,
                       std::int32_t x, std::int32_t y, char decimalSeparator) {
    EraseCursorMarks(view, state.lastMarkX, state.lastMarkY);
    state.lastMarkX = x;
    state.lastMarkY = y;
    DrawCursorMarks(view, x, y);
    if (state.distribution.empty()) {
        return;
    }
    const auto last = static_cast<std::int32_t>(state.distribution.size() - 1);
    // W is read from the chart at the moment of use, as the drawing does.
    const std::int32_t width =
        view.imgP.Picture() != nullptr ? view.imgP.Picture()->width() : view.imgP.width();
    const std::int32_t k = ReadoutIndex(width, last, x);
    window.SetProbabilityText(ReadoutText(
        k, WidenToExtended(state.distribution[static_cast<std::size_t>(k)]), decimalSeparator));
}

} // namespace qz

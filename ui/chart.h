#pragma once

#include "calculator/calculator.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace qz {

// The drawing operations of a retained image: a 1-pixel solid pen that paints lines
// without their end point, a solid brush for rectangle insides; nothing outside the image.
class DrawingSurface {
public:
    explicit DrawingSurface(QImage& image) : image_(image) {}

    void SetPenColor(QRgb color) { pen_ = color; }
    void SetBrushColor(QRgb color) { brush_ = color; }
    void Rectangle(int x1, int y1, int x2, int y2); // pixels x1..x2-1, y1..y2-1
    void MoveTo(int x, int y);
    void LineTo(int x, int y); // (x, y) itself is not painted
    int ClientWidth() const { return image_.width(); }
    int ClientHeight() const { return image_.height(); }

private:
    void Plot(int x, int y); // in color_, skipped outside the image

    QImage& image_;
    QRgb pen_ = 0xff000000;
    QRgb brush_ = 0xffffffff;
    QRgb color_ = 0xff000000;
    int currentX_ = 0;
    int currentY_ = 0;
};

// An image control with a bitmap of its size, created white the first time it is drawn
// on and shown from then on; a transparent one does not paint its white pixels.
class RetainedImage : public QWidget {
    Q_OBJECT
public:
    RetainedImage(QWidget* parent, bool transparent);

    DrawingSurface& Canvas();      // creates the bitmap on first use
    const QImage* Picture() const; // null before the first use

    // Pointer moves in image coordinates; every move while tracking, and while the
    // left button pressed over the image is held, also outside it.
    std::function<void(int x, int y)> onMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool transparent_;
    std::optional<QImage> image_;
    std::optional<DrawingSurface> surface_;
};

// The chart's controls in the main window.
struct ChartView {
    RetainedImage& imgP;
    RetainedImage& imgcy;
    RetainedImage& imgcx;
    QLabel& lbldiamax;
    QLabel& lblP;
};

void ClearChart(RetainedImage& chart);
void DrawAxisTicks(RetainedImage& chart, std::int32_t n);
// The window's redraw: clear, maximum label, ticks, the red curve of the table.
void DrawDistribution(const ChartView& view, const std::vector<double>& distribution,
                      std::int32_t n);
void DrawCursorMarks(const ChartView& view, std::int32_t x, std::int32_t y);
void EraseCursorMarks(const ChartView& view, std::int32_t x, std::int32_t y);
// The table entry the readout shows for pointer column x on a chart of the given width,
// for a table whose last index is lastIndex: x div round-half-even((width - 1) / lastIndex),
// limited to 0..lastIndex.
std::int32_t ReadoutIndex(std::int32_t width, std::int32_t lastIndex, std::int32_t x);
// The pointer-move handler's work: move the marks, then the readout of the entry under x.
void ChartPointerMoved(CalculatorState& state, const ChartView& view, std::int32_t x,
                       std::int32_t y, char decimalSeparator);

} // namespace qz

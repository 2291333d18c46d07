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
    // Pixels x1..x2-1, y1..y2-1: the outermost ring in the pen's colour, the inside in the
    // brush's.
    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y); // (x, y) itself is not painted
    int ClientWidth() const { return image_.width(); }
    int ClientHeight() const { return image_.height(); }

private:
    void Plot(int x, int y, QRgb color); // skipped outside the image
    // Columns from..to-1 of row y, both already inside the image.
    void FillRow(int y, int from, int to, QRgb color);

    QImage& image_;
    QRgb pen_ = 0xff000000;
    QRgb brush_ = 0xffffffff;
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
    bool transparent_ = false;
    std::optional<QImage> image_;
    std::optional<DrawingSurface> surface_;
};

// The chart's controls in the main window. The probability label is not among them: the
// readout writes it through the window, as the commands do.
struct ChartView {
    RetainedImage& imgP;
    RetainedImage& imgcy;
    RetainedImage& imgcx;
    QLabel& lbldiamax;
};

void ClearChart(RetainedImage& chart);
void DrawAxisTicks(RetainedImage& chart, std::int32_t n);
// The window's redraw: clear, maximum label, ticks, the red curve of the table.
void DrawDistribution(const ChartView& view, const std::vector<double>& distribution,
                      std::int32_t n);
void DrawCursorMarks(const ChartView& view, std::int32_t x, std::int32_t y);
void EraseCursorMarks(const ChartView& view, std::int32_t x, std::int32_t y);
// The pointer-move handler's work: move the marks, then the readout of the entry under x
// into the window's probability label.
void ChartPointerMoved(CalculatorState& state, const ChartView& view, CalculatorWindow& window,
                       std::int32_t x, std::int32_t y, char decimalSeparator);

} // namespace qz

#pragma once

#include "window/controls.h"
#include "window/raster.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace qz {

// The screen's copy of a retained image: its pixels as they are, or without the white ones
// for a transparent image; a null image before the first drawing.
QImage PictureOf(const RetainedImage& image);

// The part of the chart area's picture (window/chart.h) that lies under the rectangle place.
QImage ChartAreaPart(const Raster& area, const Place& place);

// An image control over one retained image of the window room: it paints the image's
// bitmap, nothing before the first drawing, and reports pointer moves.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    ImageControl(QWidget* parent, const RetainedImage& image);

    const RetainedImage& Image() const { return image_; }

    // Pointer moves in image coordinates; every move while tracking, and while the
    // left button pressed over the image is held, also outside it; the pointer's entry too.
    std::function<void(int x, int y)> onMouseMove;
    // What it shows once its image has a bitmap, where that is not the bitmap alone: a strip
    // shows its part of the chart area's one picture.
    std::function<QImage()> shownPicture;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    // Passes a pointer position to onMouseMove where the chart receives it; false otherwise.
    bool TakePointer(QPoint pos, Qt::MouseButtons buttons);

    const RetainedImage& image_;
};

} // namespace qz

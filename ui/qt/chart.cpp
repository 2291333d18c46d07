#include "ui/qt/chart.h"

#include "ui/qt/whole_pixels.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qz {

QImage PictureOf(const RetainedImage& image) {
    const Raster* raster = image.Picture();
    if (raster == nullptr) {
        return {};
    }
    if (!image.Transparent()) {
        // The buffer's 0xffRRGGBB pixels are Format_RGB32 as they are; copied, so the picture
        // outlives the next drawing.
        return QImage(reinterpret_cast<const uchar*>(raster->Data()), raster->Width(),
                      raster->Height(), raster->Stride(), QImage::Format_RGB32)
            .copy();
    }
    const std::vector<Pixel> shown = raster->WhiteTransparent();
    return QImage(reinterpret_cast<const uchar*>(shown.data()), raster->Width(), raster->Height(),
                  raster->Stride(), QImage::Format_ARGB32)
        .copy();
}

QImage ChartAreaPart(const Raster& area, const Place& place) {
    return QImage(reinterpret_cast<const uchar*>(area.Data()), area.Width(), area.Height(),
                  area.Stride(), QImage::Format_ARGB32)
        .copy(place.x, place.y, place.width, place.height);
}

ImageControl::ImageControl(QWidget* parent, const RetainedImage& image)
    : QWidget(parent), image_(image) {
    setAutoFillBackground(false);
    // Moves without a button held reach the handler too.
    setMouseTracking(true);
}

void ImageControl::paintEvent(QPaintEvent*) {
    const Raster* raster = image_.Picture();
    if (raster == nullptr) {
        return;
    }
    QPainter painter(this);
    if (shownPicture) {
        const QImage shown = shownPicture();
        if (const qreal ratio = devicePixelRatioF(); ratio != std::floor(ratio)) {
            painter.drawImage(QPointF(0, 0), WholePixelScaled(shown, ratio, true));
            return;
        }
        painter.drawImage(0, 0, shown);
        return;
    }
    const QImage picture(reinterpret_cast<const uchar*>(raster->Data()), raster->Width(),
                         raster->Height(), raster->Stride(), QImage::Format_RGB32);
    // Whole scales already give each pixel a whole block; fractional ones need it done here.
    if (const qreal ratio = devicePixelRatioF(); ratio != std::floor(ratio)) {
        painter.drawImage(QPointF(0, 0), WholePixelScaled(picture, ratio, image_.Transparent()));
        return;
    }
    if (!image_.Transparent()) {
        // Drawn straight from the room's buffer, without a copy.
        painter.drawImage(0, 0, picture);
        return;
    }
    painter.drawImage(0, 0, PictureOf(image_));
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
    if (!TakePointer(event->position().toPoint(), event->buttons())) {
        event->ignore();
    }
}

void ImageControl::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // A pointer that left the window and comes back onto the pixel where it last was gets
    // no move from Qt (the position did not change), only this entry: the chart may show
    // another table by now, so the readout is taken here too.
    TakePointer(event->position().toPoint(), QGuiApplication::mouseButtons());
}

bool ImageControl::TakePointer(QPoint pos, Qt::MouseButtons buttons) {
    if (!onMouseMove) {
        return false;
    }
    // Qt grabs the pointer for any button pressed here; the image holds it only for the
    // left button. Otherwise a move counts only where this image is the top control (a
    // right-button drag over a strip or outside must not reach the chart).
    if (!(buttons & Qt::LeftButton) && parentWidget() != nullptr) {
        if (parentWidget()->childAt(mapToParent(pos)) != this) {
            return false;
        }
    }
    onMouseMove(pos.x(), pos.y());
    return true;
}

} // namespace qz

#include "ui/qt/whole_pixels.h"

#include <algorithm>
#include <cmath>

namespace qz {

namespace {

// Where a block ends: a whole block on; the last pixel's reaches the image's edge, which the
// blocks of a fractional scale would leave short by a part of a pixel.
int BlockEnd(int start, int block, bool last, int size) {
    return last ? size : std::min(start + block, size);
}

} // namespace

QImage WholePixelScaled(const QImage& image, qreal ratio, bool whiteTransparent) {
    const int block = static_cast<int>(std::ceil(ratio));
    const int width = static_cast<int>(std::ceil(image.width() * ratio));
    const int height = static_cast<int>(std::ceil(image.height() * ratio));
    QImage scaled;
    if (whiteTransparent) {
        scaled = QImage(width, height, QImage::Format_ARGB32);
        scaled.fill(Qt::transparent);
    } else {
        scaled = image.convertToFormat(QImage::Format_RGB32)
                     .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // A picture with an alpha channel (a part of the chart area's) is not painted where it
    // is fully transparent either.
    const bool alpha = whiteTransparent && image.hasAlphaChannel();
    const QImage source =
        image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const int top = static_cast<int>(std::floor(y * ratio));
        const int bottom = BlockEnd(top, block, y == source.height() - 1, height);
        for (int x = 0; x < source.width(); ++x) {
            if ((row[x] & 0x00ffffffu) == 0x00ffffffu || (alpha && qAlpha(row[x]) == 0)) {
                continue;
            }
            const int left = static_cast<int>(std::floor(x * ratio));
            const int right = BlockEnd(left, block, x == source.width() - 1, width);
            const QRgb colour = row[x] | 0xff000000u;
            for (int sy = top; sy < bottom; ++sy) {
                auto* out = reinterpret_cast<QRgb*>(scaled.scanLine(sy));
                std::fill(out + left, out + right, colour);
            }
        }
    }
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

} // namespace qz

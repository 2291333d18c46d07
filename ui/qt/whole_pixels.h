#pragma once

#include <QImage>

namespace qz {

// A retained image for a screen scaled by a fraction (1.25, 1.5): every image pixel that is
// not white becomes a block of the same whole number of screen pixels, ceil(ratio) on each
// side, at its scaled place, so a one-pixel line is equally thick all along, where plain
// scaling alternates one and two pixels. White stays the background (transparent for the
// marker strips, as is a fully transparent pixel of a picture with alpha). The result carries the
// ratio, so it is drawn one to one.
QImage WholePixelScaled(const QImage& image, qreal ratio, bool whiteTransparent);

} // namespace qz

#pragma once

// The window's retained images on a screen scaled by a fraction (150 %: 3/2): every pixel
// that is drawn (not white, not transparent) becomes a block of the same whole number of
// screen pixels, ceil(scale) on each side, at floor(x * scale), so a one-pixel line keeps one
// width all along, where plain scaling alternates one and two pixels. The ground (white and
// transparent pixels) is scaled by nearest neighbour. At whole scales both are the plain
// enlargement.

#include "window/raster.h"

#include <cstdint>
#include <vector>

namespace qz {

// Screen pixels per design pixel, numerator / denominator (dpi / 96 on Windows).
struct PixelScale {
    std::int32_t numerator = 1;
    std::int32_t denominator = 1;
};

// The first screen pixel of a design pixel, floor(designPixel * scale).
std::int32_t WholePixelStart(std::int32_t designPixel, PixelScale scale);
// The side of a drawn pixel's block, ceil(scale).
std::int32_t WholePixelBlock(PixelScale scale);

// A width x height buffer of design pixels (rows from the top) as a screenWidth x
// screenHeight buffer. The blocks of the last column and row reach the screen buffer's edge;
// nothing is painted outside it.
std::vector<Pixel> WholePixelScaled(const std::vector<Pixel>& design, std::int32_t width,
                                    std::int32_t height, std::int32_t screenWidth,
                                    std::int32_t screenHeight, PixelScale scale);

} // namespace qz

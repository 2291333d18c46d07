/*
 * Scales a design raster to screen size in two passes: each screen pixel first takes the design
 * pixel whose block starts at or before it, then each drawn design pixel is repainted as a
 * ceil(scale)-sided block at floor(x * scale). Blocks are painted in row order, so where blocks
 * overlap at fractional scales, the later pixel wins.
 */
#include "window/whole_pixels.h"

#include <algorithm>

namespace qz {

namespace {

// Ground pixels keep their nearest-neighbour result and never get a block.
bool Drawn(Pixel pixel) {
    return pixel != kTransparent && !SameColor(pixel, kWhite);
}

// Integer floor division for a positive divisor.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    // Division truncates toward zero, so -3 / 2 gives quotient -1 and remainder -1, which is
    // corrected to -2.
    const std::int64_t quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

} // namespace

std::int32_t WholePixelStart(std::int32_t designPixel, PixelScale scale) {
    return static_cast<std::int32_t>(
        FloorDiv(std::int64_t{designPixel} * scale.numerator, scale.denominator));
}

std::int32_t WholePixelBlock(PixelScale scale) {
    // Adding denominator - 1 before flooring gives the ceiling: at 3/2 that is (3 + 1) / 2 = 2.
    return static_cast<std::int32_t>(
        FloorDiv(std::int64_t{scale.numerator} + scale.denominator - 1, scale.denominator));
}

std::vector<Pixel> WholePixelScaled(const std::vector<Pixel>& design, std::int32_t width,
                                    std::int32_t height, std::int32_t screenWidth,
                                    std::int32_t screenHeight, PixelScale scale) {
    // Negative screen sizes count as zero, so the buffer comes out empty.
    screenWidth = std::max(screenWidth, 0);
    screenHeight = std::max(screenHeight, 0);
    std::vector<Pixel> screen(static_cast<std::size_t>(screenWidth) *
                              static_cast<std::size_t>(screenHeight));
    // Without a usable design or scale, the buffer is returned as constructed.
    if (width <= 0 || height <= 0 || scale.numerator <= 0 || scale.denominator <= 0) {
        return screen;
    }
    const auto index = [](std::int32_t x, std::int32_t y, std::int32_t rowLength) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(rowLength) +
               static_cast<std::size_t>(x);
    };
    // The last design pixel whose block starts at or before the screen pixel: its ground
    // then lies inside its block, so a drawn pixel is never wider than its block.
    const auto designOf = [scale](std::int32_t screenPixel, std::int32_t size) {
        const std::int64_t end = (std::int64_t{screenPixel} + 1) * scale.denominator;
        // -FloorDiv(-end, numerator) is ceil(end / numerator); at 3/2, screen pixels 0..3 map to
        // design pixels 0, 1, 1, 2, and the clamp keeps screen pixels past the scaled design on
        // the last pixel.
        return static_cast<std::int32_t>(
            std::min<std::int64_t>(-FloorDiv(-end, scale.numerator) - 1, size - 1));
    };
    // Each screen pixel shows the design pixel it belongs to ...
    for (std::int32_t sy = 0; sy < screenHeight; ++sy) {
        const std::int32_t dy = designOf(sy, height);
        for (std::int32_t sx = 0; sx < screenWidth; ++sx) {
            screen[index(sx, sy, screenWidth)] = design[index(designOf(sx, width), dy, width)];
        }
    }
    // ... and each drawn pixel covers its whole block.
    const std::int32_t block = WholePixelBlock(scale);
    for (std::int32_t y = 0; y < height; ++y) {
        // Clamping to the edge turns blocks that start past the screen into empty ranges.
        const std::int32_t top = std::min(WholePixelStart(y, scale), screenHeight);
        // The last row reaches the screen's bottom even when height * scale falls short of it.
        const std::int32_t bottom =
            y == height - 1 ? screenHeight : std::min(top + block, screenHeight);
        for (std::int32_t x = 0; x < width; ++x) {
            const Pixel pixel = design[index(x, y, width)];
            if (!Drawn(pixel)) {
                continue;
            }
            const std::int32_t left = std::min(WholePixelStart(x, scale), screenWidth);
            const std::int32_t right =
                x == width - 1 ? screenWidth : std::min(left + block, screenWidth);
            for (std::int32_t sy = top; sy < bottom; ++sy) {
                std::fill(
                    screen.begin() + static_cast<std::ptrdiff_t>(index(left, sy, screenWidth)),
                    screen.begin() + static_cast<std::ptrdiff_t>(index(right, sy, screenWidth)),
                    pixel);
            }
        }
    }
    return screen;
}

} // namespace qz

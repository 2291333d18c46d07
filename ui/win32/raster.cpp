/*
 * Draws into a white 32-bit pixel buffer; negative sizes give an empty image. Plot is the clipped
 * write LineTo uses, and Rectangle clips its own loops. Each LineTo leaves the current point at
 * its end, so a polyline is a MoveTo followed by LineTos.
 */
#include "ui/win32/raster.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qz::win32 {

Raster::Raster(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kWhite) {}

std::uint32_t Raster::Pixel(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void Raster::Plot(std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    pixels_[static_cast<std::size_t>(y * width_ + x)] = pen_;
}

// Corners may come in either order; the right and bottom edges are exclusive, so (0,0,3,3) paints
// eight pen pixels around one brush pixel at (1,1). The ring test uses the unclipped corners, so
// an edge beyond the image is not drawn.
void Raster::Rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    for (int y = std::max(y1, 0); y < std::min(y2, height_); ++y) {
        for (int x = std::max(x1, 0); x < std::min(x2, width_); ++x) {
            const bool ring = y == y1 || y == y2 - 1 || x == x1 || x == x2 - 1;
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                    static_cast<std::size_t>(x)] = ring ? pen_ : brush_;
        }
    }
}

void Raster::MoveTo(int x, int y) {
    currentX_ = x;
    currentY_ = y;
}

// Bresenham from the current point towards (x, y), stopping before it, so that a polyline
// paints each joint once; at an exact tie the minor coordinate stays.
void Raster::LineTo(int x, int y) {
    std::int64_t px = currentX_;
    std::int64_t py = currentY_;
    const std::int64_t ex = x;
    const std::int64_t ey = y;
    currentX_ = x;
    currentY_ = y;
    // The end point is already current when a segment whose bounding box misses the image returns
    // here without plotting.
    if (std::max(px, ex) < 0 || std::min(px, ex) >= width_ || std::max(py, ey) < 0 ||
        std::min(py, ey) >= height_) {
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
    // From (0,0) to (4,2): major 4, minor 2, decision starts at 0, plotting (0,0), (1,0), (2,1),
    // (3,1) and leaving (4,2) for the next segment.
    for (std::int64_t i = 0; i < major; ++i) {
        Plot(px, py);
        if (decision > 0) {
            (xMajor ? py : px) += xMajor ? sy : sx;
            decision -= 2 * major;
        }
        decision += 2 * minor;
        (xMajor ? px : py) += xMajor ? sx : sy;
    }
}

} // namespace qz::win32

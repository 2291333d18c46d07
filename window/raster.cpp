#include "window/raster.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qz {

Raster::Raster(std::int32_t width, std::int32_t height, Pixel fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void Raster::Fill(Pixel color) {
    std::fill(pixels_.begin(), pixels_.end(), color);
}

std::vector<Pixel> Raster::WhiteTransparent() const {
    std::vector<Pixel> shown(pixels_.size());
    std::transform(pixels_.begin(), pixels_.end(), shown.begin(), [](Pixel pixel) {
        return SameColor(pixel, kWhite) ? kTransparent : (pixel | 0xff000000u);
    });
    return shown;
}

void DrawingSurface::Plot(std::int64_t x, std::int64_t y, Pixel color) {
    if (x < 0 || y < 0 || x >= raster_.Width() || y >= raster_.Height()) {
        return;
    }
    raster_.Row(static_cast<std::int32_t>(y))[x] = color;
}

void DrawingSurface::FillRow(std::int32_t y, std::int32_t from, std::int32_t to, Pixel color) {
    Pixel* row = raster_.Row(y);
    std::fill(row + from, row + to, color);
}

// Row by row rather than pixel by pixel: the same pixels, and a clear of the whole chart is
// one fill.
void DrawingSurface::Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (x1 > x2) {
        std::swap(x1, x2);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
    }
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    const std::int32_t width = raster_.Width();
    const std::int32_t height = raster_.Height();
    if (pen_ == brush_ && x1 <= 0 && y1 <= 0 && x2 >= width && y2 >= height) {
        raster_.Fill(pen_);
        return;
    }
    const std::int32_t left = std::max(x1, 0);
    const std::int32_t right = std::min(x2, width);
    if (left >= right) {
        return;
    }
    for (std::int32_t y = std::max(y1, 0); y < std::min(y2, height); ++y) {
        if (y == y1 || y == y2 - 1) {
            FillRow(y, left, right, pen_);
            continue;
        }
        FillRow(y, left, right, brush_);
        Plot(x1, y, pen_);
        Plot(std::int64_t{x2} - 1, y, pen_);
    }
}

void DrawingSurface::MoveTo(std::int32_t x, std::int32_t y) {
    currentX_ = x;
    currentY_ = y;
}

// The integer Bresenham walk from the current point towards (x, y), stopping before
// (x, y): a 1-pixel line without its end point, so that a polyline paints each joint once.
// The walk starts at the current point, so at an exact tie the minor coordinate stays as it
// is (a line and its reverse may differ by such pixels).
void DrawingSurface::LineTo(std::int32_t x, std::int32_t y) {
    std::int64_t px = currentX_;
    std::int64_t py = currentY_;
    const std::int64_t ex = x;
    const std::int64_t ey = y;
    currentX_ = x;
    currentY_ = y;

    // A segment wholly beside the image paints nothing; skip walking it (a pointer dragged
    // far outside the window gives such marks).
    if (std::max(px, ex) < 0 || std::min(px, ex) >= raster_.Width() || std::max(py, ey) < 0 ||
        std::min(py, ey) >= raster_.Height()) {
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
        Plot(px, py, pen_);
        if (decision > 0) {
            (xMajor ? py : px) += xMajor ? sy : sx;
            decision -= 2 * major;
        }
        decision += 2 * minor;
        (xMajor ? px : py) += xMajor ? sx : sy;
    }
}

RetainedImage::RetainedImage(std::int32_t width, std::int32_t height, bool transparent)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), transparent_(transparent) {}

DrawingSurface& RetainedImage::Canvas() {
    if (!raster_) {
        raster_.emplace(width_, height_, kWhite);
        surface_.emplace(*raster_);
    }
    return *surface_;
}

const Raster* RetainedImage::Picture() const {
    return raster_ ? &*raster_ : nullptr;
}

} // namespace qz

#pragma once

// The retained images of the window as plain pixel buffers, and the few drawing operations
// the chart uses on them. A front end only copies a buffer to the screen.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qz {

// One pixel as the 32-bit value 0xAARRGGBB. In memory on a little-endian machine that is
// the byte order B, G, R, A: Qt's QImage::Format_RGB32 / Format_ARGB32 and a 32-bit Windows
// DIB read it as it is; a canvas ImageData (R, G, B, A) needs red and blue swapped.
using Pixel = std::uint32_t;

constexpr Pixel Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return 0xff000000u | (Pixel{red} << 16) | (Pixel{green} << 8) | Pixel{blue};
}

inline constexpr Pixel kWhite = Rgb(255, 255, 255);
inline constexpr Pixel kRed = Rgb(255, 0, 0);
inline constexpr Pixel kBlue = Rgb(0, 0, 255);
inline constexpr Pixel kBlack = Rgb(0, 0, 0);
// What a transparent image shows where it is white: nothing (alpha 0, also premultiplied).
inline constexpr Pixel kTransparent = 0x00000000u;

// The colour without its alpha: two pixels of the same colour compare equal.
constexpr bool SameColor(Pixel a, Pixel b) {
    return ((a ^ b) & 0x00ffffffu) == 0;
}

// A width x height buffer of opaque pixels, rows from the top, no padding between them.
class Raster {
public:
    Raster(std::int32_t width, std::int32_t height, Pixel fill);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // Bytes from one row to the next: Width() * 4.
    std::int32_t Stride() const { return width_ * 4; }

    Pixel At(std::int32_t x, std::int32_t y) const { return pixels_[Index(x, y)]; }
    Pixel* Row(std::int32_t y) { return pixels_.data() + Index(0, y); }
    const Pixel* Row(std::int32_t y) const { return pixels_.data() + Index(0, y); }
    const Pixel* Data() const { return pixels_.data(); }
    void Fill(Pixel color);

    // The pixels as a transparent image shows them: white ones kTransparent, the others
    // opaque. Fits an ARGB format, straight or premultiplied.
    std::vector<Pixel> WhiteTransparent() const;

private:
    std::size_t Index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    std::int32_t width_;
    std::int32_t height_;
    std::vector<Pixel> pixels_;
};

// The drawing operations of a retained image: a 1-pixel solid pen that paints lines without
// their end point, a solid brush for rectangle insides; nothing outside the image, without
// any error.
class DrawingSurface {
public:
    explicit DrawingSurface(Raster& raster) : raster_(raster) {}

    void SetPenColor(Pixel color) { pen_ = color; }
    void SetBrushColor(Pixel color) { brush_ = color; }
    // Pixels x1..x2-1, y1..y2-1: the outermost ring in the pen's colour, the inside in the
    // brush's. Corners given the other way round are swapped.
    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void MoveTo(std::int32_t x, std::int32_t y);
    // From the current point up to, but not including, (x, y), which becomes the current
    // point.
    void LineTo(std::int32_t x, std::int32_t y);
    std::int32_t ClientWidth() const { return raster_.Width(); }
    std::int32_t ClientHeight() const { return raster_.Height(); }

private:
    void Plot(std::int64_t x, std::int64_t y, Pixel color); // skipped outside the image
    // Columns from..to-1 of row y, both already inside the image.
    void FillRow(std::int32_t y, std::int32_t from, std::int32_t to, Pixel color);

    Raster& raster_;
    Pixel pen_ = kBlack;
    Pixel brush_ = kWhite;
    std::int32_t currentX_ = 0;
    std::int32_t currentY_ = 0;
};

// An image control's retained bitmap: none until the first drawing, then one of the
// control's size, created white, that the window shows from then on. A transparent image
// is shown without its white pixels.
class RetainedImage {
public:
    RetainedImage(std::int32_t width, std::int32_t height, bool transparent);
    // Not copied or moved: the surface refers to the bitmap.
    RetainedImage(const RetainedImage&) = delete;
    RetainedImage& operator=(const RetainedImage&) = delete;

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool Transparent() const { return transparent_; }

    DrawingSurface& Canvas();      // creates the bitmap on first use
    const Raster* Picture() const; // null before the first use

private:
    std::int32_t width_;
    std::int32_t height_;
    bool transparent_;
    std::optional<Raster> raster_;
    std::optional<DrawingSurface> surface_;
};

} // namespace qz

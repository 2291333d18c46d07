#pragma once

// A retained image as 32-bit pixels (0x00RRGGBB), white when created, with the few drawing
// operations the chart uses: a 1-pixel pen, a solid brush, rectangles and lines without
// their end point. Pixels outside the image are not painted.

#include <cstdint>
#include <vector>

namespace qz::win32 {

inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kBlue = 0x0000FF;
inline constexpr std::uint32_t kBlack = 0x000000;

class Raster {
public:
    Raster(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint32_t Pixel(int x, int y) const;
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

    void SetPenColor(std::uint32_t color) { pen_ = color; }
    void SetBrushColor(std::uint32_t color) { brush_ = color; }
    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

private:
    void Plot(std::int64_t x, std::int64_t y);

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    std::uint32_t pen_ = kBlack;
    std::uint32_t brush_ = kWhite;
    int currentX_ = 0;
    int currentY_ = 0;
};

} // namespace qz::win32

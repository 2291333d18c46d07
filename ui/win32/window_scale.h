#pragma once

// How design pixels (96 per inch) become the monitor's pixels and back.

namespace qz::win32 {

inline constexpr int kDesignDpi = 96;

// A length or place of the design at dpi, rounded to the nearest pixel (halves away from
// zero, as MulDiv rounds).
int Scaled(int designPixels, int dpi);

// The design pixel under a screen pixel at dpi, the inverse of the chart's enlargement
// (design pixel x starts at screen pixel floor(x * dpi / 96)). Rounds towards minus infinity,
// so that a held pointer left of or above the chart stays there.
int DesignPixel(int screenPixels, int dpi);

} // namespace qz::win32

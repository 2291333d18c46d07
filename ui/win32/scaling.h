#pragma once

// The Win32 program's arithmetic apart from the API: how design pixels (96 per inch) become
// the monitor's pixels, how the chart is enlarged, and the texts of the error box.

#include <string>
#include <string_view>

namespace qz::win32 {

inline constexpr int kDesignDpi = 96;

// A length or place of the design at dpi, rounded to the nearest pixel (halves away from
// zero, as MulDiv rounds).
int Scaled(int designPixels, int dpi);

// The design pixel under a screen pixel at dpi, the inverse of the chart's enlargement: at a
// whole multiple of 96 dpi every design pixel is a square of whole screen pixels. Rounds
// towards minus infinity, so that a held pointer left of or above the chart stays there.
int DesignPixel(int screenPixels, int dpi);

// The program's title as the error box shows it: the executable's file name without folder
// and extension, every character after the first in lower case ("pQZ.exe" gives "pqz").
std::wstring ApplicationTitle(std::wstring_view executablePath);

// The message an exception shows (UTF-8): a "." appended unless the text is empty or its
// last character is not above ".".
std::string ErrorBoxText(std::string_view message);

} // namespace qz::win32

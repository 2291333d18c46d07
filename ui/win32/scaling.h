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

// How the chart reaches its scaled size: at a whole multiple of 96 dpi its design picture is
// enlarged by that whole factor (every design pixel a square of pixels, numbers and
// pointer columns as at 100 %); in between the picture is drawn at the scaled size itself
// (factor 1), so it stays sharp.
int ChartPixelFactor(int dpi);

// The program's title as the error box shows it: the executable's file name without folder
// and extension, every character after the first in lower case ("pQZ.exe" gives "pqz").
std::wstring ApplicationTitle(std::wstring_view executablePath);

// The message an exception shows (UTF-8): a "." appended unless the text is empty or its
// last character is not above ".".
std::string ErrorBoxText(std::string_view message);

} // namespace qz::win32

#pragma once

// The texts of the error box: its caption, the program's title, and its message.

#include <string>
#include <string_view>

namespace qz::win32 {

// The program's title as the error box shows it: the executable's file name without folder
// and extension, every character after the first in lower case ("pQZ.exe" gives "pqz").
std::wstring ApplicationTitle(std::wstring_view executablePath);

// The message an exception shows (UTF-8): a "." appended unless the text is empty or its
// last character is not above ".".
std::string ErrorBoxText(std::string_view message);

} // namespace qz::win32

#pragma once

// UTF-8, as the room keeps its texts, to the API's UTF-16 and back; a window's text.

#include "platform/windows/windows_api.h"

#include <string>
#include <string_view>

namespace qz::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
std::wstring WindowText(HWND window);

} // namespace qz::win32

#pragma once

// The info window, a hidden tool window of its own, created once and only hidden when
// closed; the save dialog lives in dialogs.cpp with it.

#include "platform/windows/windows_api.h"
#include "texts/texts.h"

namespace qz::win32 {

inline constexpr DWORD kInfoStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
inline constexpr DWORD kInfoExStyle = WS_EX_TOOLWINDOW;

LRESULT CALLBACK InfoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Its texts in the catalog's column.
HWND CreateInfoWindow(HINSTANCE instance, Column column);

} // namespace qz::win32

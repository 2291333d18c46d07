#pragma once

#include "platform/windows/windows_api.h"

namespace qz::win32 {

// Held by every running copy for its whole run: the installer and the uninstaller
// (installer.nsi) refuse to replace or remove the program while it exists.
inline constexpr const wchar_t* kRunningMutex = L"QZ-Rechner.pQZ.running";

// Creates the main window and the hidden info window, shows the main window and runs the
// message loop until the main window is closed; the exit code (0).
int RunProgram(HINSTANCE instance);

} // namespace qz::win32

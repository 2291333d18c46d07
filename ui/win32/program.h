#pragma once

#include "platform/windows/windows_api.h"

namespace qz::win32 {

// Creates the main window and the hidden info window, shows the main window and runs the
// message loop until the main window is closed; the exit code (0).
int RunProgram(HINSTANCE instance);

} // namespace qz::win32

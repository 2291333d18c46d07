#pragma once

#include "platform/file_output.h"

namespace qz::platform {

// The kind of a failed step with this Win32 error code (GetLastError): 2 file not found,
// 3 path not found, 4 too many open files, 5 access denied; any other code is Other and
// keeps its number for the message.
FailureKind KindOfWin32Error(unsigned long code);

} // namespace qz::platform

#pragma once

#include "platform/file_output.h"

namespace qz::platform {

// The kind of a failed step with this errno value. While a file is created, ENOENT means a
// missing folder ("Ungültiger Dateiname"); at any other step a missing file.
FailureKind KindOfErrno(int errorNumber, bool creating);

} // namespace qz::platform

#pragma once

#include "platform/file_output.h"
#include "platform/posix/system_calls.h"

#include <functional>
#include <string>

namespace qz::platform {

// How the new content of a replaced or created file is made before it takes its name.
enum class NewContent {
    Unnamed, // an unnamed file (O_TMPFILE) where the system has them, else a named one
    Named,   // a hidden file beside the target, removed on SIGTERM, SIGINT and SIGHUP
};

// WriteFile with the way of making the new content chosen (WriteFile takes Unnamed).
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill,
               NewContent how);

// The same through the given system calls (tests replace some of them to make them fail).
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill,
               NewContent how, SystemCalls& os);

} // namespace qz::platform

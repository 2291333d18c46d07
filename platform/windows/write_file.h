#pragma once

#include "platform/file_output.h"
#include "platform/windows/system_calls.h"

#include <cstddef>
#include <functional>
#include <string>

namespace qz::platform {

// WriteFile through the given calls (tests replace some of them to make them fail).
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill,
               WindowsCalls& os);

// The longest a temporary name beside a target is beyond the target's own name.
inline constexpr std::size_t kTemporaryNameExtra = 51;

// The form of a full path (as GetFullPathNameW gives it) that Windows opens whatever its
// length: unchanged while it and extra more characters stay within MAX_PATH - 1, else with
// the prefix \\?\ (\\?\UNC\ for a share). Device and prefixed paths stay as they are.
std::wstring LongPathForm(const std::wstring& full, std::size_t extra);

} // namespace qz::platform

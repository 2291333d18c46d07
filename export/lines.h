#pragma once

#include <string_view>

namespace qz {

// Every exported line ends so, whatever the system, as the spreadsheets that read the files
// expect.
inline constexpr std::string_view kLineEnd = "\r\n";

} // namespace qz

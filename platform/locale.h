#pragma once

namespace qz::platform {

// The decimal separator of the user's locale; "." when it is not one character, cannot be
// read or would make a number unreadable (IsUsableDecimalSeparator).
char LocaleDecimalSeparator();

} // namespace qz::platform

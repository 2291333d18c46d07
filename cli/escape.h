#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qz::cli {

// The longest argument a message shows, in characters as they appear.
inline constexpr std::size_t kShownLength = 60;

// Text as a message may show it, so that nothing in it acts on the terminal or hides what it
// says: control bytes as "\n", "\t", "\r" or "\x1b", bytes that are not UTF-8 as "\xff", the
// C1 controls as their bytes ("\xc2\x9b"), and the invisible characters that reorder or hide
// text (Unicode format characters such as U+202E and U+200B, and the line and paragraph
// separators) as "\u202e" ("\U000e0001" beyond U+FFFF). Cut after maxLength characters,
// then "…".
std::string Escaped(std::string_view text, std::size_t maxLength = kShownLength);

// Whether the code point is a Unicode format character (general category Cf).
bool IsFormatCharacter(char32_t c);

} // namespace qz::cli

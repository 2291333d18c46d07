#pragma once

// The catalog of every text the program shows or speaks (window/texts.inc), for every front
// end and platform/: an id per text, and its German wording. Header only and free of the
// rest of window/, so that platform/ takes its messages from here too.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

enum class TextId : std::uint16_t {
#define QZ_TEXT(id, de) id,
#include "window/texts.inc"
#undef QZ_TEXT
};

inline constexpr std::array kTexts{
#define QZ_TEXT(id, de) std::string_view(de),
#include "window/texts.inc"
#undef QZ_TEXT
};

// The ids' names, for the catalog's checks and messages about a text.
inline constexpr std::array kTextNames{
#define QZ_TEXT(id, de) std::string_view(#id),
#include "window/texts.inc"
#undef QZ_TEXT
};

inline constexpr std::size_t kTextCount = kTexts.size();

constexpr std::string_view Text(TextId id) {
    return kTexts[static_cast<std::size_t>(id)];
}

// The text with its first "%s" or "%d" replaced by value; a text without one is returned
// whole.
inline std::string TextWith(TextId id, std::string_view value) {
    const std::string_view text = Text(id);
    std::size_t at = text.find('%');
    while (at != std::string_view::npos && at + 1 < text.size() && text[at + 1] != 's' &&
           text[at + 1] != 'd') {
        at = text.find('%', at + 1);
    }
    if (at == std::string_view::npos || at + 1 >= text.size()) {
        return std::string(text);
    }
    std::string out(text.substr(0, at));
    out += value;
    out += text.substr(at + 2);
    return out;
}

} // namespace qz

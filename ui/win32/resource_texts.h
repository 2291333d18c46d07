#pragma once

// The catalog's texts as the Windows build's own files write them: the resource script (pQZ.rc),
// the manifest and the installer's strings (texts.nsh), each escaped as its format wants. The
// generator qz_windows_texts fills their templates with these at build time.

#include "texts/texts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qz::win32 {

enum class TextFormat : std::uint8_t {
    Rc,   // inside "…" of a resource script read as UTF-8 (#pragma code_page(65001))
    Xml,  // an XML attribute's or element's text
    Nsis, // inside "…" of an NSIS script
};

// UTF-8 text written so that the format reads it back unchanged.
std::string Escaped(std::string_view text, TextFormat format);

// The template with every {{text:ID}} replaced by the text of that id, escaped for the format,
// and every {{text:ID:VALUE}} by the text with VALUE, taken as written in the format already, in
// place of its "%s" or "%d". Throws std::invalid_argument for an unknown id, an unclosed or an
// unknown placeholder.
std::string FilledTemplate(std::string_view text, TextFormat format,
                           const std::function<std::string(TextId)>& textOf);

} // namespace qz::win32

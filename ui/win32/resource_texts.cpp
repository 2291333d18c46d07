/*
 * Turns catalog texts into the escaped forms of a resource script, XML and an NSIS script, and
 * fills build templates with them. FilledTemplate scans for each {{...}} marker, resolves its id
 * by name through IdNamed, asks the caller's textOf for the text and escapes it; a value after a
 * second colon goes through EscapedWith into the text's first placeholder without escaping.
 */
#include "ui/win32/resource_texts.h"

#include <optional>
#include <stdexcept>

namespace qz::win32 {

// Works one byte at a time, so multibyte UTF-8 sequences pass through unchanged; in Rc, a"b
// becomes a""b, and in Nsis, 5$ becomes 5$$.
std::string Escaped(std::string_view text, TextFormat format) {
    std::string out;
    for (const char c : text) {
        switch (format) {
        case TextFormat::Rc:
            // A resource string doubles its quotes; its backslash starts an escape.
            if (c == '"') {
                out += "\"\"";
            } else if (c == '\\') {
                out += "\\\\";
            } else if (c == '\n') {
                out += "\\n";
            } else {
                out += c;
            }
            break;
        case TextFormat::Xml:
            if (c == '&') {
                out += "&amp;";
            } else if (c == '<') {
                out += "&lt;";
            } else if (c == '>') {
                out += "&gt;";
            } else if (c == '"') {
                out += "&quot;";
            } else if (c == '\'') {
                out += "&apos;";
            } else {
                out += c;
            }
            break;
        case TextFormat::Nsis:
            // "$" starts a variable, "$\" an escape; a backslash alone is itself.
            if (c == '$') {
                out += "$$";
            } else if (c == '"') {
                out += "$\\\"";
            } else if (c == '\n') {
                out += "$\\n";
            } else {
                out += c;
            }
            break;
        }
    }
    return out;
}

namespace {

TextId IdNamed(std::string_view name) {
    const std::optional<TextId> id = TextIdNamed(name);
    if (!id) {
        throw std::invalid_argument("no text " + std::string(name));
    }
    return *id;
}

// The text with value in place of its first "%s" or "%d", the rest escaped.
std::string EscapedWith(std::string_view text, std::string_view value, TextFormat format) {
    // A text without a placeholder drops the value; otherwise the placeholder's two characters are
    // replaced by it.
    const std::size_t at = PlaceholderAt(text);
    if (at == std::string_view::npos) {
        return Escaped(text, format);
    }
    return Escaped(text.substr(0, at), format) + std::string(value) +
           Escaped(text.substr(at + 2), format);
}

} // namespace

std::string FilledTemplate(std::string_view text, TextFormat format,
                           const std::function<std::string(TextId)>& textOf) {
    constexpr std::string_view open = "{{text:";
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = text.find("{{", at);
        if (start == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        std::size_t close = text.find("}}", start);
        if (close == std::string_view::npos) {
            throw std::invalid_argument("unclosed placeholder");
        }
        // A value may end in a brace of its own: "{{text:Id:${PRODUCT}}}".
        while (close + 2 < text.size() && text[close + 2] == '}') {
            ++close;
        }
        // Every {{ must open a text marker, so a template cannot hold a literal {{ anywhere else.
        if (text.substr(start, open.size()) != open) {
            throw std::invalid_argument("no placeholder " +
                                        std::string(text.substr(start, close + 2 - start)));
        }
        // Template text between markers is copied unescaped.
        out.append(text.substr(at, start - at));
        const std::string_view key = text.substr(start + open.size(), close - start - open.size());
        // Only the first colon splits, so a value may contain colons.
        const std::size_t colon = key.find(':');
        if (colon == std::string_view::npos) {
            out += Escaped(textOf(IdNamed(key)), format);
        } else {
            out +=
                EscapedWith(textOf(IdNamed(key.substr(0, colon))), key.substr(colon + 1), format);
        }
        at = close + 2;
    }
}

} // namespace qz::win32

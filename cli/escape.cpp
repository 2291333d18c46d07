/*
 * Makes arbitrary text printable in messages by walking it one piece at a time. Printable ASCII
 * and valid UTF-8 pass through. Control bytes, invalid bytes, C1 controls, format characters and
 * line or paragraph separators become backslash escapes. DecodeUtf8 validates one sequence, a
 * sorted range table answers the format-character test by binary search, and escapes are built in
 * a fixed buffer. Length counts shown characters, an escape counting its full width, and the text
 * is cut with an ellipsis before the limit would be passed.
 */
#include "cli/escape.h"

#include <algorithm>
#include <array>

namespace qz::cli {

namespace {

// An inclusive range of code points.
struct CodeRange {
    char32_t first;
    char32_t last;
};

// General category Cf of Unicode 15.1, in ascending order.
constexpr std::array<CodeRange, 21> kFormatCharacters{{
    {0x00ad, 0x00ad},   {0x0600, 0x0605},   {0x061c, 0x061c},   {0x06dd, 0x06dd},
    {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x180e, 0x180e},
    {0x200b, 0x200f},   {0x202a, 0x202e},   {0x2060, 0x2064},   {0x2066, 0x206f},
    {0xfeff, 0xfeff},   {0xfff9, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd},
    {0x13430, 0x1343f}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001},
    {0xe0020, 0xe007f},
}};

// Lower-case digits for both byte and code point escapes.
constexpr char kHex[] = "0123456789abcdef";

// The code point of the UTF-8 sequence at the start of text and its length; length 0 for
// bytes that are not UTF-8 (overlong forms, surrogates, beyond U+10FFFF, cut sequences).
struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;
};

Decoded DecodeUtf8(std::string_view text) {
    // Bytes past the end read as 0, which no check accepts, so a cut sequence fails without
    // reading beyond the view.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xbf) {
        return byte(i) >= low && byte(i) <= high;
    };
    const unsigned lead = byte(0);
    // Leads 0xc0 and 0xc1 could only give overlong forms, so two-byte leads start at 0xc2; for
    // example c3 a9 gives (0x03 << 6) | 0x29 = 0xe9.
    if (lead >= 0xc2 && lead <= 0xdf && continuation(1)) {
        return {static_cast<char32_t>((lead & 0x1f) << 6 | (byte(1) & 0x3f)), 2};
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        // After 0xe0 the second byte must be at least 0xa0, else the form is overlong. After 0xed
        // it must be at most 0x9f, else it encodes a surrogate.
        const unsigned low = lead == 0xe0 ? 0xa0 : 0x80;
        const unsigned high = lead == 0xed ? 0x9f : 0xbf;
        if (continuation(1, low, high) && continuation(2)) {
            return {static_cast<char32_t>((lead & 0x0f) << 12 | (byte(1) & 0x3f) << 6 |
                                          (byte(2) & 0x3f)),
                    3};
        }
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // After 0xf0 the second byte must be at least 0x90, else the form is overlong. After 0xf4
        // it must be at most 0x8f, else the code point is beyond U+10FFFF.
        const unsigned low = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xf4 ? 0x8f : 0xbf;
        if (continuation(1, low, high) && continuation(2) && continuation(3)) {
            return {static_cast<char32_t>((lead & 0x07) << 18 | (byte(1) & 0x3f) << 12 |
                                          (byte(2) & 0x3f) << 6 | (byte(3) & 0x3f)),
                    4};
        }
    }
    return {};
}

// An escape of at most 10 characters ("\U000e0001"), built without the heap.
struct Escape {
    std::array<char, 10> text{};
    std::size_t size = 0;
    // Unchecked: callers append at most 10 characters, as "\U" plus eight digits.
    void Append(char c) { text[size++] = c; }
    std::string_view View() const { return {text.data(), size}; }
};

Escape ByteEscape(unsigned char c) {
    Escape escape;
    for (const char e : {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]}) {
        escape.Append(e);
    }
    return escape;
}

Escape CodePointEscape(char32_t c) {
    const bool wide = c > 0xffff;
    Escape escape;
    escape.Append('\\');
    escape.Append(wide ? 'U' : 'u');
    // A start shift of 12 yields four digits and a start shift of 28 yields eight, most
    // significant first.
    for (int shift = wide ? 28 : 12; shift >= 0; shift -= 4) {
        escape.Append(kHex[(c >> shift) & 0xf]);
    }
    return escape;
}

} // namespace

bool IsFormatCharacter(char32_t c) {
    // Finds the first range whose last is not below c; c lies in it only if that range also starts
    // at or before c. U+200C finds {0x200b, 0x200f} and is a member, while U+2010 finds {0x202a,
    // 0x202e} and is not.
    const auto range = std::lower_bound(
        kFormatCharacters.begin(), kFormatCharacters.end(), c,
        [](const CodeRange& candidate, char32_t code) { return candidate.last < code; });
    return range != kFormatCharacters.end() && range->first <= c;
}

std::string Escaped(std::string_view text, std::size_t maxLength) {
    std::string shown;
    std::size_t length = 0; // in characters as they appear
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        // By default one byte is passed on as itself.
        std::string_view piece = text.substr(at, 1);
        std::size_t pieceLength = 1;
        Escape escape;
        if (c == '\n' || c == '\t' || c == '\r') {
            escape.Append('\\');
            escape.Append(c == '\n' ? 'n' : c == '\t' ? 't' : 'r');
        } else if (c < 0x20 || c == 0x7f) {
            escape = ByteEscape(c);
        } else if (c >= 0x80) {
            const Decoded decoded = DecodeUtf8(text.substr(at));
            // Code points below 0xa0 that reach here are U+0080..U+009F. Only the lead byte is
            // escaped now; the second byte fails to decode on the next pass and is escaped there.
            if (decoded.length == 0 || decoded.code < 0xa0) {
                // Not UTF-8, or a C1 control (which some terminals obey): byte by byte.
                escape = ByteEscape(c);
            } else if (IsFormatCharacter(decoded.code) || decoded.code == 0x2028 ||
                       decoded.code == 0x2029) {
                escape = CodePointEscape(decoded.code);
                piece = text.substr(at, decoded.length);
            } else {
                // A valid visible character counts as one shown character while its whole sequence
                // is consumed.
                piece = text.substr(at, decoded.length);
            }
        }
        const std::string_view shownPiece = escape.size > 0 ? escape.View() : piece;
        if (escape.size > 0) {
            pieceLength = escape.size;
        }
        // The ellipsis replaces any piece that would pass maxLength, so an escape is never cut.
        // With maxLength 3, "ab" followed by ESC stops after "ab", because the 4-character "\x1b"
        // would make 6.
        if (length + pieceLength > maxLength) {
            shown += "\u2026";
            break;
        }
        shown += shownPiece;
        length += pieceLength;
        // Advances by the bytes consumed, not by the width of the escape.
        at += piece.size();
    }
    return shown;
}

} // namespace qz::cli

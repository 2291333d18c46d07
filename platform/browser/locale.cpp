#include "platform/locale.h"

#include "probability/number_text.h"

#include <emscripten.h>

// The decimal separator of the browser's language (navigator.language; under node, which
// has no navigator, the language of its environment) as Intl formats 1.5: its UTF-16 code
// unit, or 0 when it is not exactly one.
// clang-format off
EM_JS(int, qz_browser_decimal_separator, (), {
    try {
        const language = typeof navigator !== 'undefined' && navigator.language
                             ? navigator.language
                             : undefined;
        const parts = new Intl.NumberFormat(language).formatToParts(1.5);
        const decimal = parts.find(part => part.type === 'decimal');
        return decimal && decimal.value.length === 1 ? decimal.value.charCodeAt(0) : 0;
    } catch (error) {
        return 0;
    }
});
// clang-format on

namespace qz::platform {

char LocaleDecimalSeparator() {
    const int code = qz_browser_decimal_separator();
    // Only ASCII is one byte of the texts; any other character (Arabic "٫") gives ".".
    if (code <= 0 || code > 0x7F) {
        return '.';
    }
    const char separator = static_cast<char>(code);
    return IsUsableDecimalSeparator(separator) ? separator : '.';
}

} // namespace qz::platform

#include "platform/locale.h"

#include "probability/number_text.h"

#include <cstring>
#include <langinfo.h>
#include <locale.h>

namespace qz::platform {

char LocaleDecimalSeparator() {
    // A private locale object (LC_ALL, LC_NUMERIC, LANG): the process's C locale stays.
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return '.';
    }
    const char* radix = nl_langinfo_l(RADIXCHAR, locale);
    const bool single = radix != nullptr && std::strlen(radix) == 1;
    const char separator = single && IsUsableDecimalSeparator(radix[0]) ? radix[0] : '.';
    freelocale(locale);
    return separator;
}

} // namespace qz::platform

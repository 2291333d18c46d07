#include "platform/locale.h"

#include "probability/number_text.h"

#include "platform/windows/windows_api.h"

namespace qz::platform {

char LocaleDecimalSeparator() {
    // The user's regional setting as it stands now (it can change while the program runs).
    wchar_t buffer[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer,
                                       static_cast<int>(sizeof buffer / sizeof buffer[0]));
    // One character and its terminating null; the texts are 8-bit, so it must be ASCII.
    if (length != 2 || buffer[0] > 0x7F) {
        return '.';
    }
    const char separator = static_cast<char>(buffer[0]);
    return IsUsableDecimalSeparator(separator) ? separator : '.';
}

} // namespace qz::platform

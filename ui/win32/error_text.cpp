#include "ui/win32/error_text.h"

#include <cwctype>

namespace qz::win32 {

std::wstring ApplicationTitle(std::wstring_view executablePath) {
    const std::size_t slash = executablePath.find_last_of(L"\\/");
    std::wstring_view name =
        slash == std::wstring_view::npos ? executablePath : executablePath.substr(slash + 1);
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    std::wstring title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(title[i])));
    }
    return title;
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // A UTF-8 character beyond ASCII ends in a byte above 0x7F, so one byte decides.
    if (!text.empty() &&
        static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
        text += '.';
    }
    return text;
}

} // namespace qz::win32

#include "ui/win32/error_box.h"

#include "ui/win32/error_text.h"
#include "ui/win32/text_conversion.h"

#include <cstdio>
#include <string>

namespace qz::win32 {

namespace {

std::wstring ProgramTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return ApplicationTitle(path);
}

bool gErrorBoxOpen = false;

} // namespace

void ShowError(HWND owner, std::exception_ptr error) noexcept {
    try {
        std::string message;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            message = e.what();
        } catch (...) {
            message = "Unbekannter Fehler";
        }
        const std::wstring text = Wide(ErrorBoxText(message));
        if (gErrorBoxOpen) {
            // A second failure while the box waits (a repaint, a timer of the system) is not
            // stacked as a second box.
            std::fprintf(stderr, "pqz: %s\n", ErrorBoxText(message).c_str());
            return;
        }
        gErrorBoxOpen = true;
        MessageBoxW(owner, text.c_str(), ProgramTitle().c_str(), MB_OK | MB_ICONERROR);
        gErrorBoxOpen = false;
    } catch (...) {
        gErrorBoxOpen = false;
    }
}

} // namespace qz::win32

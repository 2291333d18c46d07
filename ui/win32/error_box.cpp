#include "ui/win32/error_box.h"

#include "ui/win32/error_text.h"
#include "ui/win32/text_conversion.h"

#include <cstdio>
#include <string>

namespace qz::win32 {

namespace {

std::string ProgramPath() {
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
    return Utf8(path);
}

bool gErrorBoxOpen = false;

} // namespace

void ShowError(HWND owner, const std::exception_ptr& error, Column column) noexcept {
    try {
        const ErrorBoxContent box = ErrorBoxFor(ProgramPath(), error, column);
        if (gErrorBoxOpen) {
            // A second failure while the box waits (a repaint, a timer of the system) is not
            // stacked as a second box.
            std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
            return;
        }
        gErrorBoxOpen = true;
        MessageBoxW(owner, Wide(box.text).c_str(), Wide(box.caption).c_str(), MB_OK | MB_ICONERROR);
        gErrorBoxOpen = false;
    } catch (...) {
        gErrorBoxOpen = false;
    }
}

} // namespace qz::win32

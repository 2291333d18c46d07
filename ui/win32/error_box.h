#pragma once

// The error box of an exception that left a handler; the program goes on afterwards.

#include "platform/windows/windows_api.h"

#include <exception>

namespace qz::win32 {

void ShowError(HWND owner, std::exception_ptr error) noexcept;

// Runs a handler; an exception leaving it is shown in the error box.
template <typename Handler> void RunHandler(HWND owner, Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ShowError(owner, std::current_exception());
    }
}

} // namespace qz::win32

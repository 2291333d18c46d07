#pragma once

// The error box of an exception that left a handler; the program goes on afterwards.

#include "platform/windows/windows_api.h"
#include "window/error_box.h"

#include <exception>
#include <utility>

namespace qz::win32 {

// In the catalog's column.
void ShowError(HWND owner, const std::exception_ptr& error, Column column) noexcept;

// Runs a handler; an exception leaving it is shown in the error box.
template <typename Handler> void RunHandler(HWND owner, Column column, Handler&& handler) {
    RunGuarded(std::forward<Handler>(handler), [owner, column](const std::exception_ptr& failure) {
        ShowError(owner, failure, column);
    });
}

} // namespace qz::win32

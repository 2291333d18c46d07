#pragma once

// The error box of a failure that left a handler: the one guard around the user's events, the
// box's caption and its text, the same in every front end, in the catalog's column it shows.

#include "texts/texts.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace qz {

// The program's title, the caption of its error boxes: the program file's name without
// folder and extension, every character after the first in lower case ("/usr/bin/pQZ" and
// "C:\\pQZ.exe" give "pqz"). Without a name (the page): Text(TextId::ProgramTitle).
std::string ProgramTitle(std::string_view programPath, Column column);

// The text an error box shows for a failure's message: "." appended when the message is not
// empty and its last character is above "." (a character beyond ASCII always is).
std::string ErrorBoxText(std::string_view message, Column column);

// The message of a failure: a file's failure (platform::InOutError) in the column, what() of
// another standard exception, else "Unbekannter Fehler".
std::string FailureMessage(const std::exception_ptr& failure, Column column);

// Runs a handler of the user's event. A failure leaving it goes to show (the front end's error
// box, given the failure) and no further, so that the program goes on; nothing is rolled back.
// Whether the handler ran to its end.
template <typename Handler, typename Show>
bool RunGuarded(Handler&& handler, Show&& show) noexcept {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        try {
            show(std::current_exception());
        } catch (...) { // a box that cannot be shown leaves the event loop running all the same
        }
    }
    return false;
}

} // namespace qz

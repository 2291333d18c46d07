#pragma once

// What the error box of an exception that left a handler shows, apart from the API: the
// rule and the words are the room's (window/error_box.h), shared with every front end.

#include "texts/texts.h"

#include <exception>
#include <string>
#include <string_view>

namespace qz::win32 {

struct ErrorBoxContent {
    std::string caption; // the program's title, "pqz" for pQZ.exe
    std::string text;    // the failure's message, "." appended by the shared rule
};

// programPath: the running program's file (UTF-8); the texts in the catalog's column.
ErrorBoxContent ErrorBoxFor(std::string_view programPath, const std::exception_ptr& failure,
                            Column column);

} // namespace qz::win32

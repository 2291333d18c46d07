/*
 * Joins the program's title and the failure's text in the column's words into the error box's
 * content.
 */
#include "ui/win32/error_text.h"

#include "window/error_box.h"

namespace qz::win32 {

ErrorBoxContent ErrorBoxFor(std::string_view programPath, const std::exception_ptr& failure,
                            Column column) {
    return {ProgramTitle(programPath, column),
            ErrorBoxText(FailureMessage(failure, column), column)};
}

} // namespace qz::win32

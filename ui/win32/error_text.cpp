#include "ui/win32/error_text.h"

#include "window/error_box.h"

namespace qz::win32 {

ErrorBoxContent ErrorBoxFor(std::string_view programPath, const std::exception_ptr& failure) {
    return {ProgramTitle(programPath), ErrorBoxText(FailureMessage(failure))};
}

} // namespace qz::win32

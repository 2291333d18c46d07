#include "ui/win32/error_text.h"

#include "window/front_end.h"

#include <utility>

namespace qz::win32 {

ErrorBoxContent ErrorBoxFor(std::string_view programPath, std::exception_ptr failure) {
    return {ProgramTitle(programPath), ErrorBoxText(FailureMessage(std::move(failure)))};
}

} // namespace qz::win32

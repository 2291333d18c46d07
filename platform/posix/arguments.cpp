/*
 * Copies argv after the program's name; with argc 0, an empty list.
 */
#include "platform/arguments.h"

namespace qz::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace qz::platform

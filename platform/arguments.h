#pragma once

#include <string>
#include <vector>

namespace qz::platform {

// The program's arguments after its name, in UTF-8 as every path of the program is.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

} // namespace qz::platform

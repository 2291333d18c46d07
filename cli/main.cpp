// qzcalc: the calculator's numbers on the command line (see qzcalc --help).
#include "cli/commands.h"

#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return qz::cli::Run(args, STDOUT_FILENO, STDERR_FILENO);
}

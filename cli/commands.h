#pragma once

#include "cli/options.h"

#include <span>
#include <string>

namespace qz::cli {

// A value as printf("%La") prints it (C99 hexadecimal floating-point literal).
std::string HexLiteral(long double value);

// The commands, on parsed options, with the decimal separator of every probability text.
// Output goes to options.output, else to outFd. Throw InOutError.
void RunSingle(const Options& options, char decimalSeparator, int outFd);
void RunDistribution(const Options& options, char decimalSeparator, int outFd);
void RunTable(const Options& options, char decimalSeparator, int outFd);

// The whole tool: parses args (without the program name), prints the usage, takes the
// decimal separator (given, or the locale's), runs the command; messages go to errFd.
// Returns the exit status: 0 done, 1 input/output error, 2 bad arguments.
int Run(std::span<const std::string> args, int outFd, int errFd);

} // namespace qz::cli

#pragma once

#include "cli/options.h"
#include "platform/file_output.h"

#include <span>
#include <string>

namespace qz::cli {

// Where a run of the tool writes and what it takes from its user's settings.
struct Console {
    platform::ByteOutput& out; // standard output
    platform::ByteOutput& err; // standard error
    char localeSeparator;      // the decimal separator when --decimal-separator is not given
    Column column;             // the catalog's column of the messages
};

// The commands, on parsed options, with the decimal separator of every probability text.
// Output goes to the file options.output names, else (also for "-") to out. Throw
// platform::InOutError.
void RunSingle(const Options& options, char decimalSeparator, platform::ByteOutput& out);
void RunDistribution(const Options& options, char decimalSeparator, platform::ByteOutput& out);
void RunTable(const Options& options, char decimalSeparator, platform::ByteOutput& out);

// The whole tool: parses args (without the program name), prints the help or runs the
// command; messages go to console.err, one line each (no command at all: the usage line
// and where the help is). Returns the exit status: 0 done, 1 input/output error, 2 bad
// arguments.
int Run(std::span<const std::string> args, const Console& console);

} // namespace qz::cli

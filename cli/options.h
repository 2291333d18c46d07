#pragma once

#include "probability/dice.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace qz::cli {

enum class Command { Help, Single, Distribution, Table };

// A command line, checked: every value present, in range and allowed for the command.
struct Options {
    Command command = Command::Help;
    DicePool pool{};                   // single, distribution: from --step or --dice
    std::int32_t threshold = 0;        // single
    std::int32_t maximum = 0;          // distribution, table
    std::optional<std::string> output; // distribution, table: the file, else standard output
    bool hex = false;                  // single, distribution
    std::optional<char> separator;     // the locale's when not given
};

// Bad input: the one-line message names the option and what it accepts.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name; throws OptionError for the first bad
// argument, in order. "--help" anywhere an option may stand before it gives Command::Help.
// An option's value may follow as the next argument or after "=" ("--max=20"). An argument
// a message repeats is shown escaped and cut, so the message is one short line.
Options ParseOptions(std::span<const std::string> args);

// The text of --help.
std::string UsageText();

} // namespace qz::cli

#pragma once

#include "probability/dice.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace qz::cli {

enum class Command { Single, Distribution, Table };

// A command line, checked: every value present, in range and allowed for the command.
struct Options {
    Command command = Command::Single;
    DicePool pool{};                   // single, distribution: from --step or --dice
    std::int32_t threshold = 0;        // single
    std::int32_t maximum = 0;          // distribution, table
    std::optional<std::string> output; // distribution, table: the file; none or "-": stdout
    bool hex = false;                  // single, distribution
    std::optional<char> separator;     // the locale's when not given
};

// What a command line asks for: a command to run, or a help text to print.
struct Request {
    std::optional<Options> options; // empty when help was asked for
    std::string help;               // the help of the command it follows, or of qzcalc
};

// Bad arguments: what() is one line, every argument in it escaped and cut (cli/escape.h).
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No command at all: what() is two lines, the usage line and where the help is.
class UsageError : public OptionError {
public:
    using OptionError::OptionError;
};

// Parses the arguments after the program name; throws OptionError (or UsageError).
Request ParseCommandLine(std::span<const std::string> args);

} // namespace qz::cli

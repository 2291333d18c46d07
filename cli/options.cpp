#include "cli/options.h"

#include <charconv>
#include <string_view>

namespace qz::cli {

namespace {

struct Seen {
    bool step = false, dice = false, threshold = false, maximum = false, output = false,
         hex = false, separator = false;
};

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The value of a whole-number text, if it is one that fits 64 bits.
std::optional<std::int64_t> ParseWhole(std::string_view text) {
    std::int64_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (text.empty() || error != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

// A whole number within [low, high]; the message names the option and the range.
std::int32_t WholeNumber(std::string_view option, std::string_view text, std::int32_t low,
                         std::int32_t high) {
    const auto value = ParseWhole(text);
    if (!value || *value < low || *value > high) {
        throw OptionError(std::string(option) + ": expects a whole number from " +
                          std::to_string(low) + " to " + std::to_string(high) + ", got " +
                          Quoted(text));
    }
    return static_cast<std::int32_t>(*value);
}

// Six counts, W4 to W20, each a whole number from 0 to 9.
DicePool DiceCounts(std::string_view option, std::string_view text) {
    DicePool pool{};
    std::size_t start = 0;
    bool ok = true;
    for (int i = 0; ok && i < kDieTypeCount; ++i) {
        const auto comma = text.find(',', start);
        const bool last = i == kDieTypeCount - 1;
        // The last count runs to the end; every other ends at its comma.
        if (last ? comma != std::string_view::npos : comma == std::string_view::npos) {
            ok = false;
            break;
        }
        const auto field = text.substr(start, last ? std::string_view::npos : comma - start);
        const auto value = ParseWhole(field);
        ok = value && *value >= kMinCount && *value <= kMaxCount;
        if (ok) {
            pool[i] = static_cast<std::int32_t>(*value);
        }
        start = comma + 1;
    }
    if (!ok) {
        throw OptionError(std::string(option) +
                          ": expects six whole numbers from 0 to 9 separated by commas, "
                          "the counts of W4,W6,W8,W10,W12,W20; got " +
                          Quoted(text));
    }
    return pool;
}

char Separator(std::string_view option, std::string_view text) {
    // One printable ASCII character that cannot be taken for part of a number.
    const bool ok = text.size() == 1 && text[0] > ' ' && text[0] < 0x7f &&
                    !(text[0] >= '0' && text[0] <= '9') && text[0] != '-' && text[0] != 'E';
    if (!ok) {
        throw OptionError(std::string(option) +
                          ": expects one printable ASCII character other than a digit, "
                          "'-' or 'E', got " +
                          Quoted(text));
    }
    return text[0];
}

const char* CommandName(Command command) {
    switch (command) {
    case Command::Single:
        return "single";
    case Command::Distribution:
        return "distribution";
    case Command::Table:
        return "table";
    case Command::Help:
        break;
    }
    return "--help";
}

} // namespace

Options ParseOptions(std::span<const std::string> args) {
    if (args.empty()) {
        throw OptionError("missing command: expects single, distribution, table or --help");
    }
    Options options;
    const std::string& name = args[0];
    if (name == "--help" || name == "-h") {
        return options;
    }
    if (name == "single") {
        options.command = Command::Single;
    } else if (name == "distribution") {
        options.command = Command::Distribution;
    } else if (name == "table") {
        options.command = Command::Table;
    } else {
        throw OptionError("unknown command " + Quoted(name) +
                          ": expects single, distribution, table or --help");
    }
    const Command command = options.command;
    const bool pooled = command == Command::Single || command == Command::Distribution;
    const std::string commandName = CommandName(command);

    Seen seen;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            return Options{};
        }
        if (!arg.starts_with("--")) {
            throw OptionError("unexpected argument " + Quoted(arg) + ": " + commandName +
                              " takes only options (see qzcalc --help)");
        }
        std::string option(arg);
        std::optional<std::string> inlineValue;
        if (const auto eq = arg.find('='); eq != std::string_view::npos) {
            option = std::string(arg.substr(0, eq));
            inlineValue = std::string(arg.substr(eq + 1));
        }

        struct OptionRule {
            const char* name;
            bool takesValue;
            bool allowed;
            bool* seen;
        };
        const OptionRule rules[] = {
            {"--step", true, pooled, &seen.step},
            {"--dice", true, pooled, &seen.dice},
            {"--threshold", true, command == Command::Single, &seen.threshold},
            {"--max", true, command != Command::Single, &seen.maximum},
            {"--output", true, command != Command::Single, &seen.output},
            {"--hex", false, pooled, &seen.hex},
            {"--decimal-separator", true, true, &seen.separator},
        };
        const OptionRule* rule = nullptr;
        for (const auto& candidate : rules) {
            if (option == candidate.name) {
                rule = &candidate;
            }
        }
        if (rule == nullptr) {
            throw OptionError("unknown option " + Quoted(option) + " (see qzcalc --help)");
        }
        if (!rule->allowed) {
            throw OptionError(option + ": not an option of " + commandName +
                              " (see qzcalc --help)");
        }
        if (*rule->seen) {
            throw OptionError(option + ": given more than once");
        }
        *rule->seen = true;

        std::string value;
        if (!rule->takesValue) {
            if (inlineValue) {
                throw OptionError(option + ": takes no value, got " + Quoted(*inlineValue));
            }
        } else if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            throw OptionError(option + ": missing value");
        }

        if (option == "--step") {
            if (seen.dice) {
                throw OptionError("--step: not together with --dice; give one of them");
            }
            options.pool = PoolForStep(WholeNumber(option, value, kMinStep, kMaxStep));
        } else if (option == "--dice") {
            if (seen.step) {
                throw OptionError("--dice: not together with --step; give one of them");
            }
            options.pool = DiceCounts(option, value);
        } else if (option == "--threshold") {
            options.threshold = WholeNumber(option, value, kMinThreshold, kMaxThreshold);
        } else if (option == "--max") {
            options.maximum = WholeNumber(option, value, kMinMaximum, kMaxMaximum);
        } else if (option == "--output") {
            if (value.empty()) {
                throw OptionError("--output: expects a file name, got ''");
            }
            options.output = value;
        } else if (option == "--hex") {
            options.hex = true;
        } else if (option == "--decimal-separator") {
            options.separator = Separator(option, value);
        }
    }

    if (pooled && !seen.step && !seen.dice) {
        throw OptionError(commandName + ": missing --step N (3 to 50) or --dice A,B,C,D,E,F");
    }
    if (command == Command::Single && !seen.threshold) {
        throw OptionError("single: missing --threshold S (0 to 200)");
    }
    if (command != Command::Single && !seen.maximum) {
        throw OptionError(commandName + ": missing --max N (1 to 100)");
    }
    return options;
}

std::string UsageText() {
    return R"(Usage:
  qzcalc single (--step N | --dice A,B,C,D,E,F) --threshold S [--hex] [--decimal-separator C]
  qzcalc distribution (--step N | --dice A,B,C,D,E,F) --max N [--output FILE] [--hex]
                      [--decimal-separator C]
  qzcalc table --max N [--output FILE] [--decimal-separator C]
  qzcalc --help

Probabilities P(X>S) of the total X of a pool of exploding dice, computed exactly as the
window computes them, with the same texts.

Commands:
  single        one line: P(X>S)= and the probability, the label text after "Einzelwert"
  distribution  the export file of "Verteilung" with maximum N: the pool, then one row
                k, P(X>k) for k = 0 to N (tab-separated, CR LF line ends)
  table         line 1: TS and 0 to N; then for each step 3 to 50 the step and P(X>k)
                for k = 0 to N (tab-separated, CR LF line ends)

Options:
  --step N               the step (Trefferstufe), 3 to 50: the pool of the step table
  --dice A,B,C,D,E,F     the numbers of W4, W6, W8, W10, W12 and W20 dice, 0 to 9 each
  --threshold S          the threshold, 0 to 200
  --max N                the highest k of the distribution, 1 to 100
  --output FILE          write FILE (created, or replaced when it exists) instead of
                         standard output
  --hex                  the extended value (single) or the stored doubles (distribution)
                         as C99 hexadecimal floating-point literals, as printf("%La")
  --decimal-separator C  one character; by default the locale's (LC_ALL, LC_NUMERIC, LANG)
  --help                 this text

Exit status: 0 done, 1 input/output error (German message), 2 bad arguments.
)";
}

} // namespace qz::cli

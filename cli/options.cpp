#include "cli/options.h"

#include "probability/number_text.h"

#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

namespace qz::cli {

namespace {

// The commands, as bits, so that each option can say which of them take it.
constexpr unsigned kSingleBit = 1, kDistributionBit = 2, kTableBit = 4;
constexpr unsigned kPooledBits = kSingleBit | kDistributionBit;
constexpr unsigned kAllBits = kSingleBit | kDistributionBit | kTableBit;

struct CommandRule {
    const char* name;
    Command command;
    unsigned bit;
};

constexpr CommandRule kCommands[] = {
    {"single", Command::Single, kSingleBit},
    {"distribution", Command::Distribution, kDistributionBit},
    {"table", Command::Table, kTableBit},
};

enum class OptionId { Step, Dice, Threshold, Maximum, Output, Hex, Separator, Help };

struct OptionRule {
    const char* name;
    OptionId id;
    bool takesValue;
    unsigned commands; // the bits of the commands that take the option
};

// Every command knows every option, so that one of another command is named as such.
constexpr OptionRule kOptions[] = {
    {"--step", OptionId::Step, true, kPooledBits},
    {"--dice", OptionId::Dice, true, kPooledBits},
    {"--threshold", OptionId::Threshold, true, kSingleBit},
    {"--max", OptionId::Maximum, true, kDistributionBit | kTableBit},
    {"--output", OptionId::Output, true, kDistributionBit | kTableBit},
    {"--hex", OptionId::Hex, false, kPooledBits},
    {"--decimal-separator", OptionId::Separator, true, kAllBits},
    {"--help", OptionId::Help, false, kAllBits},
};
constexpr std::size_t kOptionCount = std::size(kOptions);

const OptionRule* FindOption(std::string_view name) {
    for (const auto& rule : kOptions) {
        if (name == rule.name) {
            return &rule;
        }
    }
    return nullptr;
}

// The length of the UTF-8 sequence at the start of text that a message may show as it is; 0
// for bytes that are not UTF-8 and for the C1 controls (U+0080 to U+009F), which some
// terminals obey.
std::size_t ShowableUtf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const auto continuation = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xbf) {
        return byte(i) >= low && byte(i) <= high;
    };
    const unsigned lead = byte(0);
    if (lead == 0xc2) {
        return continuation(1, 0xa0) ? 2 : 0;
    }
    if (lead >= 0xc3 && lead <= 0xdf) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
        const unsigned low = lead == 0xe0 ? 0xa0 : 0x80;
        const unsigned high = lead == 0xed ? 0x9f : 0xbf;
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // No overlong forms (F0 80..8F) and nothing above U+10FFFF (F4 90..).
        const unsigned low = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xf4 ? 0x8f : 0xbf;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// An argument as a message shows it: control bytes and bytes that are not UTF-8 as escapes
// ("\n", "\x1b"), and at most kShownLength characters, then "…". The message stays one short
// line, and nothing in it acts on the terminal.
std::string Shown(std::string_view text) {
    constexpr std::size_t kShownLength = 60;
    constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    std::size_t length = 0; // in characters as they appear
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        std::string piece;
        std::size_t pieceLength = 0;
        const std::size_t utf8 = c >= 0x80 ? ShowableUtf8Length(text.substr(at)) : 0;
        std::size_t sequence = 1;
        if (c >= 0x20 && c < 0x7f) {
            piece = static_cast<char>(c);
            pieceLength = 1;
        } else if (c == '\n' || c == '\t' || c == '\r') {
            piece = c == '\n' ? "\\n" : c == '\t' ? "\\t" : "\\r";
            pieceLength = 2;
        } else if (utf8 > 0) {
            piece = text.substr(at, utf8);
            pieceLength = 1;
            sequence = utf8;
        } else {
            piece = {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
            pieceLength = 4;
        }
        if (length + pieceLength > kShownLength) {
            shown += "\u2026";
            break;
        }
        shown += piece;
        length += pieceLength;
        at += sequence;
    }
    return shown;
}

std::string Quoted(std::string_view text) {
    return "'" + Shown(text) + "'";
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
            pool[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(*value);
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
    if (text.size() != 1 || !IsUsableDecimalSeparator(text[0])) {
        throw OptionError(std::string(option) +
                          ": expects one printable ASCII character other than a digit, "
                          "'+', '-', 'e' or 'E', got " +
                          Quoted(text));
    }
    return text[0];
}

// CLI11 reads "--opt=" as "--opt" (and then takes the next argument as the value), and
// "--flag=true" as "--flag". A NUL, which no argument from the command line holds, ends every
// "=" value on the way through CLI11, so that an empty value stays one and a flag's given value
// is seen; Unmarked takes it off again.
constexpr char kValueMark = '\0';

std::string Marked(const std::string& arg) {
    return arg.starts_with("--") && arg.find('=') != std::string::npos ? arg + kValueMark : arg;
}

std::string Unmarked(std::string text) {
    if (!text.empty() && text.back() == kValueMark) {
        text.pop_back();
    }
    return text;
}

// Thrown from within CLI11 when --help (or -h) comes before any error.
struct HelpRequested {};

// The options after the command name, on one CLI11 parser. Each option is checked as CLI11
// meets it, so that the first bad argument is the one reported.
class CommandParser {
public:
    explicit CommandParser(const CommandRule& command) : command_(command) {
        options_.command = command.command;
        parser_.name(command.name);
        parser_.set_help_flag(); // --help is an option like the others; the text is UsageText
        parser_.allow_extras();  // unknown arguments are collected and reported in order
        for (const OptionRule& rule : kOptions) {
            CLI::Option* option =
                parser_.add_option(rule.name, [this, &rule](const CLI::results_t& values) {
                    Accept(rule, values.empty() ? std::string() : values.front());
                    return true;
                });
            option->trigger_on_parse();
            if (!rule.takesValue) {
                option->expected(0);
            }
        }
    }

    Options Parse(std::span<const std::string> args) {
        try {
            return Checked(args);
        } catch (const HelpRequested&) {
            return Options{};
        }
    }

private:
    Options Checked(std::span<const std::string> args) {
        // CLI11 takes the arguments last first.
        std::vector<std::string> reversed;
        reversed.reserve(args.size());
        for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
            reversed.push_back(Marked(*arg));
        }
        try {
            parser_.parse(std::move(reversed));
        } catch (const CLI::ArgumentMismatch&) {
            // The last argument is an option that takes a value, and none follows.
            const OptionRule* rule = FindOption(args.back());
            if (rule != nullptr) {
                CheckUse(*rule);
                throw OptionError(std::string(rule->name) + ": missing value");
            }
            throw OptionError("unreadable arguments (see qzcalc --help)");
        } catch (const CLI::ParseError&) {
            throw OptionError("unreadable arguments (see qzcalc --help)");
        }
        ReportExtras();

        const std::string name = command_.name;
        const bool pooled = (command_.bit & kPooledBits) != 0;
        if (pooled && !Seen(OptionId::Step) && !Seen(OptionId::Dice)) {
            throw OptionError(name + ": missing --step N (3 to 50) or --dice A,B,C,D,E,F");
        }
        if (command_.command == Command::Single && !Seen(OptionId::Threshold)) {
            throw OptionError("single: missing --threshold S (0 to 200)");
        }
        if (command_.command != Command::Single && !Seen(OptionId::Maximum)) {
            throw OptionError(name + ": missing --max N (1 to 100)");
        }
        return options_;
    }

    bool Seen(OptionId id) const { return seen_[static_cast<std::size_t>(id)]; }

    // The first argument CLI11 did not take, if any, is the first error; "-h" asks for help.
    void ReportExtras() const {
        // remaining(), not remaining_size(): the latter leaves out a "--".
        const std::vector<std::string> extras = parser_.remaining();
        if (extras.empty()) {
            return;
        }
        const std::string arg = Unmarked(extras.front());
        if (arg == "-h") {
            throw HelpRequested{};
        }
        if (arg.starts_with("--")) {
            throw OptionError("unknown option " + Quoted(arg.substr(0, arg.find('='))) +
                              " (see qzcalc --help)");
        }
        throw OptionError("unexpected argument " + Quoted(arg) + ": " + command_.name +
                          " takes only options (see qzcalc --help)");
    }

    // What holds for an option before its value is looked at.
    void CheckUse(const OptionRule& rule) {
        ReportExtras();
        const std::string name = rule.name;
        if ((rule.commands & command_.bit) == 0) {
            throw OptionError(name + ": not an option of " + command_.name +
                              " (see qzcalc --help)");
        }
        bool& seen = seen_[static_cast<std::size_t>(rule.id)];
        if (seen) {
            throw OptionError(name + ": given more than once");
        }
        seen = true;
    }

    void Accept(const OptionRule& rule, std::string given) {
        CheckUse(rule);
        const std::string value = Unmarked(given);
        // A flag's value is "true" unless one was given after "="; that one carries the mark.
        if (rule.id == OptionId::Help && given != "true") {
            // Only "--help" itself asks for help; "--help=x" is no option at all.
            throw OptionError("unknown option '--help' (see qzcalc --help)");
        }
        if (!rule.takesValue && given != "true") {
            throw OptionError(std::string(rule.name) + ": takes no value, got " + Quoted(value));
        }
        switch (rule.id) {
        case OptionId::Step:
            if (Seen(OptionId::Dice)) {
                throw OptionError("--step: not together with --dice; give one of them");
            }
            options_.pool = PoolForStep(WholeNumber(rule.name, value, kMinStep, kMaxStep));
            break;
        case OptionId::Dice:
            if (Seen(OptionId::Step)) {
                throw OptionError("--dice: not together with --step; give one of them");
            }
            options_.pool = DiceCounts(rule.name, value);
            break;
        case OptionId::Threshold:
            options_.threshold = WholeNumber(rule.name, value, kMinThreshold, kMaxThreshold);
            break;
        case OptionId::Maximum:
            options_.maximum = WholeNumber(rule.name, value, kMinMaximum, kMaxMaximum);
            break;
        case OptionId::Output:
            if (value.empty()) {
                throw OptionError("--output: expects a file name, got ''");
            }
            options_.output = value;
            break;
        case OptionId::Hex:
            options_.hex = true;
            break;
        case OptionId::Separator:
            options_.separator = Separator(rule.name, value);
            break;
        case OptionId::Help:
            throw HelpRequested{};
        }
    }

    const CommandRule& command_;
    CLI::App parser_;
    Options options_;
    std::array<bool, kOptionCount> seen_{};
};

} // namespace

Options ParseOptions(std::span<const std::string> args) {
    if (args.empty()) {
        throw OptionError("missing command: expects single, distribution, table or --help");
    }
    // The command is always the first argument. (CLI11's own subcommands would end at "--"
    // or "++" and hand the arguments after it back to the top level.)
    const std::string& name = args[0];
    if (name == "--help" || name == "-h") {
        return Options{};
    }
    for (const CommandRule& command : kCommands) {
        if (name == command.name) {
            return CommandParser(command).Parse(args.subspan(1));
        }
    }
    throw OptionError("unknown command " + Quoted(name) +
                      ": expects single, distribution, table or --help");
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
  --decimal-separator C  one printable ASCII character other than a digit, '+', '-', 'e'
                         or 'E'; by default the locale's (LC_ALL, LC_NUMERIC, LANG), or '.'
                         when the locale's is not such a character
  --help                 this text

Each option may be given once, --step or --dice but not both; a value follows as the next
argument or after "=" (--max=20).

Exit status: 0 done, 1 input/output error (German message), 2 bad arguments.
)";
}

} // namespace qz::cli

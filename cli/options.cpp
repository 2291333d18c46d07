#include "cli/options.h"

#include "cli/escape.h"
#include "probability/number_text.h"
#include "version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace qz::cli {

namespace {

std::string Quoted(std::string_view text) {
    return "'" + Escaped(text) + "'";
}

// The help's two columns: names, then descriptions wrapped so that no line passes 80.
constexpr std::size_t kNameColumn = 26;
constexpr std::size_t kHelpWidth = 80;

// A space that Wrapped keeps, no byte of any argument or message.
constexpr char kUnbreakableSpace = '\x01';

// text with line breaks, greedily at spaces, so that each line holds at most width bytes.
std::string Wrapped(std::string_view text, std::size_t width = kHelpWidth - kNameColumn) {
    std::string wrapped;
    std::size_t lineStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view word = text.substr(at, end - at);
        if (wrapped.size() > lineStart && wrapped.size() - lineStart + 1 + word.size() > width) {
            wrapped += '\n';
            lineStart = wrapped.size();
        } else if (wrapped.size() > lineStart) {
            wrapped += ' ';
        }
        wrapped += word;
        at = end + 1;
    }
    std::replace(wrapped.begin(), wrapped.end(), kUnbreakableSpace, ' ');
    return wrapped;
}

// "3 to 50", kept on one line of the help.
std::string RangeText(std::int32_t low, std::int32_t high) {
    return std::to_string(low) + kUnbreakableSpace + "to" + kUnbreakableSpace +
           std::to_string(high);
}

// CLI11 reads whole numbers with strtoll's base 0, so "010" would be eight and "0x10"
// sixteen; every number here is decimal, as the window shows it. The text is made plain
// decimal after its range is checked, so the conversion sees no other form.
CLI::Validator Number(std::int32_t low, std::int32_t high) {
    return CLI::Validator(
        [low, high](std::string& text) {
            std::int64_t value = 0;
            const char* last = text.data() + text.size();
            const auto [end, error] = std::from_chars(text.data(), last, value);
            if (text.empty() || error != std::errc{} || end != last || value < low ||
                value > high) {
                return "expects a whole number from " + std::to_string(low) + " to " +
                       std::to_string(high) + ", got " + Quoted(text);
            }
            text = std::to_string(value);
            return std::string();
        },
        "", "number");
}

CLI::Validator UsableSeparator() {
    return CLI::Validator(
        [](const std::string& text) {
            if (text.size() == 1 && IsUsableDecimalSeparator(text[0])) {
                return std::string();
            }
            return "expects one printable ASCII character other than a digit, '+', '-', 'e' "
                   "or 'E', got " +
                   Quoted(text);
        },
        "", "separator");
}

CLI::Validator FileName() {
    return CLI::Validator(
        [](const std::string& text) {
            return text.empty() ? std::string("expects a file name, got ''") : std::string();
        },
        "", "file name");
}

// The option whose one value holds the six dice counts.
constexpr std::string_view kDiceName = "--dice";

// A whole number option in [low, high].
CLI::Option* AddNumber(CLI::App& app, const std::string& name, const std::string& typeName,
                       std::int32_t& value, const std::string& meaning, std::int32_t low,
                       std::int32_t high) {
    return app.add_option(name, value, Wrapped(meaning + ", " + RangeText(low, high)))
        ->type_name(typeName)
        ->transform(Number(low, high));
}

// The values of one command line, bound to the parser's options.
struct Values {
    std::int32_t step = 0; // below the range: not given
    std::vector<std::int32_t> dice;
    std::int32_t threshold = 0;
    std::int32_t maximum = 0;
    std::string output;
    bool hex = false;
    std::string separator;
};

struct Commands {
    CLI::App* single = nullptr;
    CLI::App* distribution = nullptr;
    CLI::App* table = nullptr;
};

void AddPool(CLI::App& command, Values& values) {
    const std::string group = "Pool (one of them)";
    CLI::Option* step =
        AddNumber(command, "--step", "N", values.step,
                  "the step (Trefferstufe): its pool of the step table", kMinStep, kMaxStep)
            ->group(group);
    CLI::Option* dice =
        command
            .add_option(std::string(kDiceName), values.dice,
                        Wrapped("the numbers of W4, W6, W8, W10, W12 and W20 dice, " +
                                RangeText(kMinCount, kMaxCount) + kUnbreakableSpace + "each"))
            ->type_name("A,B,C,D,E,F")
            ->delimiter(',')
            ->expected(kDieTypeCount)
            ->transform(Number(kMinCount, kMaxCount))
            ->group(group);
    // For the help; the check of the command line says it in its own words first.
    step->excludes(dice);
}

void AddOutput(CLI::App& command, Values& values) {
    command
        .add_option("--output", values.output,
                    Wrapped("write FILE (created, or replaced when it exists) instead of standard "
                            "output; - is standard output"))
        ->type_name("FILE")
        ->check(FileName());
}

void AddHex(CLI::App& command, Values& values, const std::string& what) {
    command.add_flag(
        "--hex", values.hex,
        Wrapped(what + " as C99 hexadecimal floating-point literals, as printf(\"%La\")"));
}

void AddSeparator(CLI::App& command, Values& values) {
    command
        .add_option("--decimal-separator", values.separator,
                    Wrapped("one printable ASCII character other than a digit, '+', '-', 'e' or "
                            "'E'; by default the locale's (LC_ALL, LC_NUMERIC, LANG), or '.' where "
                            "the locale's is not such a character"))
        ->type_name("C")
        ->check(UsableSeparator());
}

// The parser of every command, on values.
std::unique_ptr<CLI::App> MakeParser(Values& values, Commands& commands) {
    auto app = std::make_unique<CLI::App>(
        Wrapped("Probabilities P(X>S) of the total X of a pool of exploding dice, computed "
                "exactly as the window computes them, with the same texts.",
                kHelpWidth),
        "qzcalc");
    app->get_formatter()->column_width(kNameColumn);
    app->get_formatter()->label("SUBCOMMAND", "COMMAND");
    app->require_subcommand(1);
    app->set_version_flag("-V,--version", "qzcalc " QZ_VERSION, "Print the version and exit");
    app->footer(Wrapped("'qzcalc COMMAND --help' shows the options of a command. Exit status: 0 "
                        "done, 1 input/output error (German message), 2 bad arguments.",
                        kHelpWidth));

    commands.single = app->add_subcommand(
        "single", Wrapped("one line: P(X>S)= and the probability, the text after \"Einzelwert\""));
    AddPool(*commands.single, values);
    AddNumber(*commands.single, "--threshold", "S", values.threshold, "the threshold S",
              kMinThreshold, kMaxThreshold)
        ->required();
    AddHex(*commands.single, values, "the extended value");
    AddSeparator(*commands.single, values);

    commands.distribution = app->add_subcommand(
        "distribution", Wrapped("the export file of \"Verteilung\" with maximum N: the pool, "
                                "then one row k, P(X>k) for k = 0 to N"));
    AddPool(*commands.distribution, values);
    AddNumber(*commands.distribution, "--max", "N", values.maximum, "the highest k", kMinMaximum,
              kMaxMaximum)
        ->required();
    AddOutput(*commands.distribution, values);
    AddHex(*commands.distribution, values, "the stored doubles");
    AddSeparator(*commands.distribution, values);

    commands.table = app->add_subcommand(
        "table", Wrapped("line 1: TS and 0 to N; then for each step 3 to 50 the step and "
                         "P(X>k) for k = 0 to N"));
    AddNumber(*commands.table, "--max", "N", values.maximum, "the highest k", kMinMaximum,
              kMaxMaximum)
        ->required();
    AddOutput(*commands.table, values);
    AddSeparator(*commands.table, values);
    return app;
}

// CLI11's message with every argument it repeats escaped and cut, and whatever else is left
// of an argument in it (the value after "=", a piece of a list) escaped, on one line.
std::string EscapedMessage(std::string message, std::span<const std::string> args) {
    std::vector<std::string> pieces(args.begin(), args.end());
    for (const std::string& arg : args) {
        // The value of "--name=value", which the parser repeats on its own.
        if (const auto equals = arg.find('=');
            arg.starts_with("--") && equals != std::string::npos) {
            pieces.push_back(arg.substr(equals + 1));
        }
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string escaped;
    std::size_t at = 0;
    while (at < message.size()) {
        const auto whole = std::find_if(pieces.begin(), pieces.end(), [&](const std::string& p) {
            return !p.empty() && message.compare(at, p.size(), p) == 0;
        });
        if (whole != pieces.end()) {
            escaped += Escaped(*whole);
            at += whole->size();
            continue;
        }
        // One character (or one byte that is not one) at a time, uncut.
        std::size_t next = at + 1;
        while (next < message.size() &&
               (static_cast<unsigned char>(message[next]) & 0xc0) == 0x80) {
            ++next;
        }
        escaped += Escaped(std::string_view(message).substr(at, next - at), std::string::npos);
        at = next;
    }
    return escaped;
}

// The help's usage line: "Usage: qzcalc [OPTIONS] COMMAND".
std::string UsageLine(const CLI::App& app) {
    const auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(app.get_formatter());
    std::string line = formatter->make_usage(&app, app.get_name());
    line.erase(0, line.find_first_not_of('\n'));
    line.erase(line.find_last_not_of('\n') + 1);
    return line;
}

// Arguments no option took, the first few of them shown.
std::string ExtrasMessage(const std::vector<std::string>& extras) {
    constexpr std::size_t kShownExtras = 3;
    std::string message = extras.size() > 1 ? "unexpected arguments " : "unexpected argument ";
    for (std::size_t i = 0; i < extras.size() && i < kShownExtras; ++i) {
        message += (i == 0 ? "" : ", ") + Quoted(extras[i]);
    }
    if (extras.size() > kShownExtras) {
        message += " and " + std::to_string(extras.size() - kShownExtras) + " more";
    }
    return message;
}

// Whether a word in the place of an option is one: a dash and more, but no negative number.
bool IsOptionWord(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// Whether the value of --dice holds six counts: the parser would take fewer, or more words
// after it, and say so in its own terms.
bool IsSixCounts(std::string_view value) {
    std::size_t pieces = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = value.find(',', at);
        const std::size_t end = comma == std::string_view::npos ? value.size() : comma;
        if (end == at) {
            return false;
        }
        ++pieces;
        if (comma == std::string_view::npos) {
            return pieces == static_cast<std::size_t>(kDieTypeCount);
        }
        at = comma + 1;
    }
}

const CLI::App& FindCommand(const CLI::App& app, const std::string& word) {
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_name() == word) {
            return *command;
        }
    }
    throw OptionError("unknown command " + Quoted(word) +
                      ": expects single, distribution or table");
}

// What is missing from a command's options: the pool, then each required option.
std::string MissingOptions(const CLI::App& command, const std::vector<const CLI::Option*>& given) {
    const auto isGiven = [&](const CLI::Option* option) {
        return std::find(given.begin(), given.end(), option) != given.end();
    };
    std::vector<std::string> missing;
    const CLI::Option* step = command.get_option_no_throw("--step");
    const CLI::Option* dice = command.get_option_no_throw(std::string(kDiceName));
    if (step != nullptr && dice != nullptr && !isGiven(step) && !isGiven(dice)) {
        missing.emplace_back("--step or --dice");
    }
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_required() && !isGiven(option)) {
            missing.push_back(option->get_name());
        }
    }
    std::string message;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        message += (i == 0 ? "" : ", and ") + missing[i];
    }
    return message;
}

// The command line checked before the parser sees it, so that every fault is told in the
// tool's own words and in one order: an unknown command or option first, then the first
// other fault in the order of the arguments, then a value's fault (the parser's check, in
// the words of the option's validator), then what is missing. Up to a "--" a word that begins
// with a dash is an option; after it every word is an argument, and no command takes one.
struct Checked {
    const CLI::App* command = nullptr;
    // What the parser sees: the command, flags, "--name=value", "--name" "" for an empty one.
    std::vector<std::string> words;
    std::string missing; // what the command lacks, told after the values' faults
};

Checked CheckCommandLine(const CLI::App& app, std::span<const std::string> args) {
    Checked checked;
    std::optional<std::string> fault; // the first fault other than an unknown name
    bool faultIsExtras = false;       // told once every extra argument is known
    std::vector<std::string> extras;
    std::vector<const CLI::Option*> given;
    const auto note = [&](std::string message) {
        if (!fault) {
            fault = std::move(message);
        }
    };
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
            continue;
        }
        if (!options || !IsOptionWord(arg)) {
            if (checked.command == nullptr) {
                checked.command = &FindCommand(app, arg);
                checked.words.push_back(arg);
            } else {
                if (!fault) {
                    faultIsExtras = true;
                    fault.emplace();
                }
                extras.push_back(arg);
            }
            continue;
        }
        // A single dash takes only -h and -V: "-hex" is no -h -e -x.
        if (!arg.starts_with("--") && arg.size() > 2) {
            throw OptionError("unknown option " + Quoted(arg) +
                              ": options are -h and names that begin with '--'");
        }
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        // Before the command only the help and the version are options.
        const CLI::App& scope = checked.command != nullptr ? *checked.command : app;
        const CLI::Option* option = scope.get_option_no_throw(name);
        if (option == nullptr) {
            throw OptionError("unknown option " + Quoted(name) +
                              (checked.command != nullptr ? " for " + checked.command->get_name()
                                                          : std::string()));
        }
        if (std::find(given.begin(), given.end(), option) != given.end()) {
            note(name + " given twice");
        }
        for (const CLI::Option* other : option->get_excludes()) {
            if (std::find(given.begin(), given.end(), other) != given.end()) {
                note(other->get_name() + " and " + name + " do not go together");
            }
        }
        given.push_back(option);
        if (option->get_items_expected_max() == 0) {
            if (equals != std::string::npos) {
                note(name + " takes no value, got " + Quoted(arg.substr(equals + 1)));
            }
            checked.words.push_back(name);
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
            // Also a word that begins with one dash: "--output -x.xls", "--step -3".
            value = args[++i];
        } else {
            note("missing value for " + name);
            continue;
        }
        if (name == kDiceName && !IsSixCounts(value)) {
            note(name + ": expects six whole numbers separated by commas, got " + Quoted(value));
        }
        // Joined, the parser takes no other word for the value, nor the value for an option;
        // an empty value stays a word of its own, where "--name=" would take the next word.
        if (value.empty()) {
            checked.words.push_back(name);
            checked.words.emplace_back();
        } else {
            checked.words.push_back(name);
            checked.words.back().append("=").append(value);
        }
    }
    if (fault) {
        throw OptionError(faultIsExtras ? ExtrasMessage(extras) : *fault);
    }
    if (checked.command == nullptr) {
        if (checked.words.empty()) {
            throw UsageError(UsageLine(app) + "\nqzcalc --help lists the commands");
        }
        return checked; // the version
    }
    if (const std::string missing = MissingOptions(*checked.command, given); !missing.empty()) {
        checked.missing = checked.command->get_name() + " needs " + missing;
    }
    return checked;
}

// The command whose help "--help" or "-h" anywhere before a "--" asks for: the command's
// name, "" for qzcalc's own; nullopt when no help is asked for.
std::optional<std::string> HelpAskedFor(const CLI::App& app, std::span<const std::string> args) {
    std::optional<std::string> command;
    bool asked = false;
    for (const std::string& arg : args) {
        if (arg == "--") {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            asked = true;
        } else if (!command && !arg.starts_with('-')) {
            const auto commands = app.get_subcommands({});
            const bool known = std::any_of(commands.begin(), commands.end(),
                                           [&](const CLI::App* c) { return c->get_name() == arg; });
            command = known ? arg : std::string();
        }
    }
    if (!asked) {
        return std::nullopt;
    }
    return command.value_or(std::string());
}

} // namespace

Request ParseCommandLine(std::span<const std::string> args) {
    Values values;
    Commands commands;
    const std::unique_ptr<CLI::App> app = MakeParser(values, commands);

    std::vector<const char*> argv{"qzcalc"};
    const std::optional<std::string> help = HelpAskedFor(*app, args);
    Checked checked;
    if (const auto& command = help) {
        // The help of that command whatever else the line holds, as before any check.
        if (!command->empty()) {
            argv.push_back(command->c_str());
        }
        argv.push_back("--help");
    } else {
        checked = CheckCommandLine(*app, args);
        for (const std::string& word : checked.words) {
            argv.push_back(word.c_str());
        }
    }
    try {
        app->parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        // Asked of the command itself: with the version flag CLI11 no longer hands the help on
        // to the command it selected.
        if (help && !help->empty()) {
            return Request{std::nullopt, app->get_subcommand(*help)->help(app->get_name())};
        }
        return Request{std::nullopt, app->help()};
    } catch (const CLI::CallForVersion&) {
        return Request{std::nullopt, "qzcalc " QZ_VERSION "\n"};
    } catch (const CLI::RequiredError& error) {
        // Said below in the tool's words: the check above knows what is missing.
        if (checked.missing.empty()) {
            throw OptionError("bad arguments: " + EscapedMessage(error.what(), args));
        }
    } catch (const CLI::ValidationError& error) {
        // "--step: " and the words of the option's own validator.
        throw OptionError(EscapedMessage(error.what(), args));
    } catch (const CLI::ParseError& error) {
        // Nothing the check above lets through; should the parser still refuse, it is said.
        throw OptionError("bad arguments: " + EscapedMessage(error.what(), args));
    }
    if (!checked.missing.empty()) {
        throw OptionError(checked.missing);
    }

    Options options;
    const CLI::App* command = app->get_subcommands().front();
    options.command = command == commands.single         ? Command::Single
                      : command == commands.distribution ? Command::Distribution
                                                         : Command::Table;
    if (values.step != 0) {
        options.pool = PoolForStep(values.step);
    } else if (values.dice.size() == options.pool.size()) {
        std::copy(values.dice.begin(), values.dice.end(), options.pool.begin());
    }
    options.threshold = values.threshold;
    options.maximum = values.maximum;
    if (!values.output.empty()) {
        options.output = values.output;
    }
    options.hex = values.hex;
    if (!values.separator.empty()) {
        options.separator = values.separator[0];
    }
    return Request{options, ""};
}

} // namespace qz::cli

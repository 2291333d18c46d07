#include "cli/options.h"

#include "cli/escape.h"
#include "probability/number_text.h"
#include "version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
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
// decimal before the range check and the conversion see it.
CLI::Validator Decimal() {
    return CLI::Validator(
        [](std::string& text) {
            std::int64_t value = 0;
            const char* last = text.data() + text.size();
            const auto [end, error] = std::from_chars(text.data(), last, value);
            if (text.empty() || error != std::errc{} || end != last) {
                return "expects a whole number, got " + Quoted(text);
            }
            text = std::to_string(value);
            return std::string();
        },
        "", "decimal");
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

// A whole number option in [low, high].
CLI::Option* AddNumber(CLI::App& app, const std::string& name, const std::string& typeName,
                       std::int32_t& value, const std::string& meaning, std::int32_t low,
                       std::int32_t high) {
    return app.add_option(name, value, Wrapped(meaning + ", " + RangeText(low, high)))
        ->type_name(typeName)
        ->transform(Decimal())
        ->check(CLI::Range(low, high).description(""));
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
            .add_option("--dice", values.dice,
                        Wrapped("the numbers of W4, W6, W8, W10, W12 and W20 dice, " +
                                RangeText(kMinCount, kMaxCount) + kUnbreakableSpace + "each"))
            ->type_name("A,B,C,D,E,F")
            ->delimiter(',')
            ->expected(kDieTypeCount)
            ->transform(Decimal())
            ->check(CLI::Range(kMinCount, kMaxCount).description(""))
            ->group(group);
    step->excludes(dice);
    command.callback([step, dice] {
        if (step->count() == 0 && dice->count() == 0) {
            throw CLI::RequiredError("--step or --dice");
        }
    });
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

// CLI11's words for arguments no option took, the first few of them shown.
std::string ExtrasMessage(const std::vector<std::string>& extras) {
    constexpr std::size_t kShownExtras = 3;
    std::string message = extras.size() > 1 ? "The following arguments were not expected:"
                                            : "The following argument was not expected:";
    for (std::size_t i = 0; i < extras.size() && i < kShownExtras; ++i) {
        message += ' ' + Escaped(extras[i]);
    }
    if (extras.size() > kShownExtras) {
        message += " and " + std::to_string(extras.size() - kShownExtras) + " more";
    }
    return message;
}

// Whether the command line starts with an option; before the command only --help and
// --version are known, and neither gets to an error.
bool StartsWithAnOption(std::span<const std::string> args) {
    return !args.empty() && args.front().size() > 1 && args.front().starts_with('-');
}

// Whether name is an option that takes a value in any command.
bool TakesValue(const CLI::App& app, const std::string& name) {
    for (const CLI::App* command : app.get_subcommands({})) {
        const CLI::Option* option = command->get_option_no_throw(name);
        if (option != nullptr && option->get_type_size_max() > 0) {
            return true;
        }
    }
    return false;
}

// The arguments as the parser is to see them, up to a "--": "--name=" with nothing after
// the "=" gives name the empty value (the parser would take the next argument instead),
// and a word with a single dash other than -h and a negative number is refused (the parser
// would read "-hex" as -h -e -x and print the help).
std::vector<std::string> Prepared(const CLI::App& app, std::span<const std::string> args) {
    std::vector<std::string> words;
    bool options = true;
    bool value = false; // the word is the value of the option before it ("--output -x.xls")
    for (const std::string& arg : args) {
        const bool isValue = std::exchange(value, false);
        if (!options || isValue) {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
        } else if (arg.size() > 2 && arg.starts_with("--") && arg.back() == '=' &&
                   arg.find('=') == arg.size() - 1 &&
                   TakesValue(app, arg.substr(0, arg.size() - 1))) {
            words.push_back(arg.substr(0, arg.size() - 1));
            words.emplace_back();
            continue;
        } else if (arg.starts_with("--") && arg.find('=') == std::string::npos) {
            value = TakesValue(app, arg);
        } else if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' &&
                   !(arg[1] >= '0' && arg[1] <= '9')) {
            throw OptionError("unknown option " + Quoted(arg) +
                              ": options are -h and names that begin with '--'");
        }
        words.push_back(arg);
    }
    return words;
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

    const std::vector<std::string> words = Prepared(*app, args);
    std::vector<const char*> argv{"qzcalc"};
    if (const auto command = HelpAskedFor(*app, words)) {
        // The help of that command whatever else the line holds, as before any check.
        if (!command->empty()) {
            argv.push_back(command->c_str());
        }
        argv.push_back("--help");
    } else {
        for (const std::string& arg : words) {
            argv.push_back(arg.c_str());
        }
    }
    try {
        app->parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        return Request{std::nullopt, app->help()};
    } catch (const CLI::CallForVersion&) {
        return Request{std::nullopt, "qzcalc " QZ_VERSION "\n"};
    } catch (const CLI::RequiredError& error) {
        // CLI11 would say only that the command is missing.
        if (app->get_subcommands().empty() && StartsWithAnOption(args)) {
            throw OptionError("unknown option " + Quoted(args.front()));
        }
        // CLI11 says only that a command is missing, also when an unknown one was given.
        if (app->get_subcommands().empty() && !args.empty() && !args.front().starts_with('-')) {
            throw OptionError("unknown command " + Quoted(args.front()) +
                              ": expects single, distribution or table");
        }
        throw OptionError(EscapedMessage(error.what(), args));
    } catch (const CLI::ExtrasError&) {
        const std::vector<std::string> extras = app->remaining(true);
        if (StartsWithAnOption(args) && !extras.empty() && extras.front() == args.front()) {
            throw OptionError("unknown option " + Quoted(args.front()));
        }
        // CLI11 would list every one of them; a few tell enough and keep the line short.
        throw OptionError(ExtrasMessage(extras));
    } catch (const CLI::ParseError& error) {
        throw OptionError(EscapedMessage(error.what(), args));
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

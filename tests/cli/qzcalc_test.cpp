// The command-line tool in the test process: arguments, output, messages and exit status
// through cli::Run, with standard output and error as strings.
#include "calculator/calculator.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "export/distribution_file.h"
#include "probability/exceedance.h"
#include "probability/number_text.h"

#include "tests/support/distribution_bytes.h"
#include "tests/support/files.h"
#include "tests/support/qzcalc_run.h"
#include "version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::kOneW4MaxFive;
using testing_support::ReadAll;
using testing_support::RunTool;
using testing_support::StringOutput;
using testing_support::TempDir;
using testing_support::WriteAll;
using Result = testing_support::ToolResult;

// An output on a full disk.
class FullOutput final : public platform::ByteOutput {
public:
    // Every write fails as a full disk would. The tests expect "E/A-Fehler 28" for this ENOSPC
    // error, so the message carries the error number.
    void Write(std::string_view) override {
        throw platform::InOutError(platform::FailureKind::Other, ENOSPC);
    }
};

// The die types, tab-separated with CRLF: the first line of a distribution export.
const std::string kHeader = "W4\tW6\tW8\tW10\tW12\tW20\r\n";

// Replaces every comma, so it fits only texts whose commas are all decimal separators.
std::string WithPoint(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// table --max 1: P(X>0) is 1 for every step; P(X>1) is 1 for pools of two dice and more
// (steps 8 on) and 1 - 1/a for the single die of steps 3 to 7.
std::string TableMaxOne() {
    // The header row: "TS" and the column for each k from 0 to the maximum of 1.
    std::string text = "TS\t0\t1\r\n";
    // P(X>1) for the single die of steps 3 to 7, indexed by step - 3. Step 3's W4 gives 1 - 1/4 =
    // 0,75.
    const char* single[] = {"0,75", "0,833333333333333", "0,875", "0,9", "0,916666666666667"};
    for (int step = kMinStep; step <= kMaxStep; ++step) {
        // Each row: the step, 1 for k = 0, then the single-die value or 1, ending with CRLF.
        text += std::to_string(step) + "\t1\t" + (step <= 7 ? single[step - 3] : "1") + "\r\n";
    }
    return text;
}

// Joins the six counts with commas, the form --dice accepts. PoolForStep(10) gives "0,1,0,1,0,0".
std::string DiceArgument(const DicePool& pool) {
    std::string text;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(pool[i]);
    }
    return text;
}

std::string Text(std::int32_t value) {
    return std::to_string(value);
}

// Commands that succeed: the exact bytes on standard output.
struct GoodRow {
    // Used as the test's name.
    std::string name;
    // The arguments after the program name.
    std::vector<std::string> args;
    // The exact bytes expected on standard output.
    std::string out;
    // The separator the environment's locale would give, used when the arguments set none.
    char localeSeparator = '.';
};

void PrintTo(const GoodRow& row, std::ostream* os) {
    *os << row.name;
}

// Takes base by value, so the shared argument lists stay unchanged.
std::vector<std::string> With(std::vector<std::string> base,
                              std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
}

// The common single command: step 10, threshold 10, whose readout is 0.4 with a point.
const std::vector<std::string> kSingle10{"single", "--step", "10", "--threshold", "10"};
// The common distribution command: one W4 with maximum 5.
const std::vector<std::string> kDistribution3{"distribution", "--step", "3", "--max", "5"};

// The rows cover each way of giving the pool and the options: equals signs, any order, leading
// zeros read as decimal, "--" last, hex, and each separator source. SingleHighestThreshold builds
// its expected text from the library functions rather than a literal. SingleHexStepTen's hex text
// is the same extended value that calculator_test pins for step 10.
std::vector<GoodRow> GoodRows() {
    return {
        {"SingleStepTen", With(kSingle10, {"--decimal-separator", ","}), "P(X>10)=0,4\n"},
        {"SingleLocaleSeparator", kSingle10, "P(X>10)=0,4\n", ','},
        {"SingleGivenSeparatorBeatsLocale", With(kSingle10, {"--decimal-separator", "."}),
         "P(X>10)=0.4\n", ','},
        {"SingleEqualsForm", {"single", "--step=10", "--threshold=10"}, "P(X>10)=0.4\n"},
        {"SingleOptionsInAnyOrder",
         {"single", "--threshold", "10", "--step", "10"},
         "P(X>10)=0.4\n"},
        {"SingleDiceOfStepTen",
         {"single", "--dice", "0,1,0,1,0,0", "--threshold", "10"},
         "P(X>10)=0.4\n"},
        {"SingleLeadingZeroIsDecimal",
         {"single", "--step", "010", "--threshold", "010"},
         "P(X>10)=0.4\n"},
        {"SingleOneW4ScientificText",
         {"single", "--step", "3", "--threshold", "40"},
         "P(X>40)=9.5367431640625E-7\n"},
        {"SingleEmptyPool",
         {"single", "--dice", "0,0,0,0,0,0", "--threshold", "10"},
         "P(X>10)=0\n"},
        {"SingleLowestThresholdHighestStep",
         {"single", "--step", Text(kMaxStep), "--threshold", Text(kMinThreshold)},
         "P(X>0)=1\n"},
        {"SingleIsTheExtendedValue",
         {"single", "--step", "4", "--threshold", "29"},
         "P(X>29)=0.000128600823045267\n"},
        {"SingleLargestPool",
         {"single", "--dice", "9,9,9,9,9,9", "--threshold", "53"},
         "P(X>53)=1\n"},
        {"SingleHighestThreshold",
         {"single", "--step", Text(kMinStep), "--threshold", Text(kMaxThreshold)},
         "P(X>200)=" + ProbabilityText(SingleValue(CumulativeFromPool(PoolForStep(3)), 200), '.') +
             "\n"},
        {"SingleHexStepTen", With(kSingle10, {"--hex"}), "0xc.ccccccccccccccfp-5\n"},
        {"SingleHexQuarter", {"single", "--hex", "--step", "3", "--threshold", "4"}, "0x8p-5\n"},
        {"SingleSemicolonSeparator", With(kSingle10, {"--decimal-separator=;"}), "P(X>10)=0;4\n"},
        {"SingleEndOfOptionsLast", With(kSingle10, {"--"}), "P(X>10)=0.4\n"},

        {"DistributionOneW4MaxFive", With(kDistribution3, {"--decimal-separator", ","}),
         kOneW4MaxFive},
        {"DistributionPoint", kDistribution3, WithPoint(kOneW4MaxFive)},
        {"DistributionLocaleSeparator", kDistribution3, kOneW4MaxFive, ','},
        {"DistributionDashIsStandardOutput", With(kDistribution3, {"--output", "-"}), kOneW4MaxFive,
         ','},
        {"DistributionHex", With(kDistribution3, {"--hex"}),
         kHeader + "1\t0\t0\t0\t0\t0\t\r\nk:\tP(X>k):\r\n0\t0x8p-3\r\n1\t0xcp-4\r\n"
                   "2\t0x8p-4\r\n3\t0x8p-5\r\n4\t0x8p-5\r\n5\t0xcp-6\r\n"},
        {"DistributionEmptyPool",
         {"distribution", "--dice", "0,0,0,0,0,0", "--max", Text(kMinMaximum)},
         kHeader + "0\t0\t0\t0\t0\t0\t\r\nk:\tP(X>k):\r\n0\t0\r\n1\t0\r\n"},
        {"DistributionDiceRow",
         {"distribution", "--dice", "1,2,3,4,5,6", "--max", "1"},
         kHeader + "1\t2\t3\t4\t5\t6\t\r\nk:\tP(X>k):\r\n0\t1\r\n1\t1\r\n"},

        {"TableMaxOne", {"table", "--max", "1"}, TableMaxOne(), ','},
        {"TableDashIsStandardOutput", {"table", "--max=1", "--output=-"}, TableMaxOne(), ','},
    };
}

class GoodCommandLine : public ::testing::TestWithParam<GoodRow> {};

// Runs the tool in this process with the row's locale separator. Success needs status 0, nothing
// on standard error and exactly the row's bytes on standard output.
TEST_P(GoodCommandLine, WritesExactlyTheseBytes) {
    const GoodRow& row = GetParam();
    const Result result = RunTool(row.args, row.localeSeparator);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, row.out);
}

INSTANTIATE_TEST_SUITE_P(Rows, GoodCommandLine, ::testing::ValuesIn(GoodRows()),
                         [](const auto& info) { return info.param.name; });

// Bad arguments: status 2, one line on standard error that names the cause in the tool's
// own words, nothing on standard output. The rows hold what it must say.
struct BadRow {
    // Used as the test's name.
    std::string name;
    // The arguments after the program name.
    std::vector<std::string> args;
    std::string says; // a part of the message
};

void PrintTo(const BadRow& row, std::ostream* os) {
    *os << row.name;
}

// The step and dice helpers build a single command with a valid threshold of 1, so the tested
// value is the only fault.
std::vector<BadRow> BadRows() {
    const std::string threshold1[] = {"--threshold", "1"};
    auto step = [&](const std::string& value) {
        return std::vector<std::string>{"single", "--step", value, "--threshold", "1"};
    };
    auto dice = [&](const std::string& value) {
        return std::vector<std::string>{"single", "--dice", value, "--threshold", "1"};
    };
    return {
        {"UnknownCommand", {"compute"}, "unknown command 'compute'"},
        {"UnknownOption", With(kSingle10, {"--bogus"}), "unknown option '--bogus' for single"},
        {"UnknownOptionBeforeTheCommand", {"--bogus"}, "unknown option '--bogus'"},
        {"UnknownShortOptionBeforeTheCommand", {"-x"}, "unknown option '-x'"},
        {"UnknownOptionAndACommand",
         {"--bogus", "table", "--max", "5"},
         "unknown option '--bogus'"},
        {"VersionOfACommand",
         {"table", "--max", "5", "--version"},
         "unknown option '--version' for table"},
        {"ShortVersionOfACommand", With(kSingle10, {"-V"}), "unknown option '-V' for single"},
        {"VersionWithAValue", {"--version=2"}, "--version takes no value, got '2'"},
        {"ExtraArgument", With(kSingle10, {"extra"}), "unexpected argument 'extra'"},
        {"ThreeExtraArguments", With(kSingle10, {"a", "b", "c"}),
         "unexpected arguments 'a', 'b', 'c'\n"},
        {"MissingThreshold", {"single", "--step", "10"}, "single needs --threshold\n"},
        {"MissingPool", {"single", "--threshold", "10"}, "single needs --step or --dice\n"},
        {"MissingPoolAndThreshold", {"single"}, "single needs --step or --dice, and --threshold"},
        {"MissingPoolOfDistribution",
         {"distribution", "--max", "10"},
         "distribution needs --step or --dice\n"},
        {"MissingMaximum", {"distribution", "--step", "10"}, "distribution needs --max\n"},
        {"TableMissingMaximum", {"table"}, "table needs --max\n"},
        {"MissingValue",
         {"single", "--step", "10", "--threshold"},
         "missing value for --threshold"},
        {"MissingValueBeforeAnOption",
         {"single", "--step", "--threshold", "1"},
         "missing value for --step\n"},
        {"MissingValueBeforeTheEndOfOptions",
         {"single", "--threshold", "1", "--step", "--", "3"},
         "missing value for --step\n"},
        {"StepAndDice", With(kSingle10, {"--dice", "0,1,0,1,0,0"}),
         "--step and --dice do not go together"},
        {"DiceAndStep",
         {"single", "--dice", "0,1,0,1,0,0", "--threshold", "1", "--step", "3"},
         "--dice and --step do not go together"},
        {"OptionTwice", With(kSingle10, {"--threshold", "2"}), "--threshold given twice"},
        {"StepTwiceWithTheSameValue", With(kSingle10, {"--step=10"}), "--step given twice"},
        {"FlagTwice", With(kSingle10, {"--hex", "--hex"}), "--hex given twice"},
        {"FlagWithAValue", With(kSingle10, {"--hex=yes"}), "--hex takes no value, got 'yes'"},
        {"HelpWithAValue", With(kSingle10, {"--help=1"}), "--help takes no value, got '1'"},
        {"OptionOfAnotherCommand", With(kSingle10, {"--max", "5"}),
         "unknown option '--max' for single"},
        {"SingleHasNoOutput", With(kSingle10, {"--output", "x.xls"}),
         "unknown option '--output' for single"},
        {"TableHasNoStep",
         {"table", "--max", "5", "--step", "5"},
         "unknown option '--step' for table"},
        {"TableHasNoHex", {"table", "--max", "5", "--hex"}, "unknown option '--hex' for table"},

        // An unknown option is named before any other fault; then the first fault in the
        // order of the arguments, then a bad value, then what is missing.
        {"UnknownOptionBeforeAMissingOne",
         {"table", "--bogus"},
         "unknown option '--bogus' for table"},
        {"UnknownOptionAfterATwice",
         {"single", "--step", "3", "--step", "4", "--bogus"},
         "unknown option '--bogus' for single"},
        {"UnknownOptionAfterABadValue",
         {"single", "--step", "99", "--bogus"},
         "unknown option '--bogus' for single"},
        {"UnknownOptionAfterAMissingValue",
         {"single", "--step", "--bogus"},
         "unknown option '--bogus' for single"},
        {"FirstOfTwoFaults",
         {"single", "--threshold", "1", "--threshold", "2", "--step", "3", "--step", "4"},
         "--threshold given twice"},
        {"ExtraBeforeATwice",
         {"single", "x", "--step", "3", "--step", "4", "--threshold", "1"},
         "unexpected argument 'x'\n"},
        {"TwiceBeforeABadValue",
         {"single", "--step", "99", "--threshold", "1", "--threshold", "1"},
         "--threshold given twice"},
        {"BadValueBeforeAMissingOption",
         {"single", "--step", "abc"},
         "--step: expects a whole number from 3 to 50, got 'abc'"},

        // "--" ends the options: what follows is an argument, which no command takes.
        {"VersionAfterTheEndOfOptions", With(kSingle10, {"--", "-V"}), "unexpected argument '-V'"},
        {"HelpAfterTheEndOfOptions", With(kSingle10, {"--", "-h"}), "unexpected argument '-h'"},
        {"LongHelpAfterTheEndOfOptions", With(kSingle10, {"--", "--help"}),
         "unexpected argument '--help'"},
        {"OptionsAfterTheEndOfOptions",
         {"single", "--", "--step", "3", "--threshold", "1"},
         "unexpected arguments '--step', '3', '--threshold' and 1 more"},
        {"OptionAsCommandAfterTheEndOfOptions", {"--", "--version"}, "unknown command '--version'"},
        {"CommandAfterTheEndOfOptions",
         {"--", "single", "--step", "10", "--threshold", "10"},
         "unexpected arguments '--step', '10', '--threshold' and 1 more"},
        {"SecondEndOfOptionsIsAnArgument", With(kSingle10, {"--", "--"}),
         "unexpected argument '--'"},

        {"StepNotANumber", step("abc"), "--step: expects a whole number from 3 to 50, got 'abc'"},
        {"StepFraction", step("1.5"), "--step: expects a whole number from 3 to 50, got '1.5'"},
        {"StepEmpty", step(""), "--step: expects a whole number from 3 to 50, got ''"},
        {"StepTrailingLetter", step("10x"), "'10x'"},
        {"StepHexadecimal", step("0x0a"), "'0x0a'"},
        {"StepLeadingSpace", step(" 10"), "' 10'"},
        {"StepHuge", step("99999999999999999999"), "'99999999999999999999'"},
        {"StepBelowRange", step(Text(kMinStep - 1)),
         "--step: expects a whole number from 3 to 50, got '2'"},
        {"StepAboveRange", step(Text(kMaxStep + 1)),
         "--step: expects a whole number from 3 to 50, got '51'"},
        {"StepNegative", step("-3"), "--step: expects a whole number from 3 to 50, got '-3'"},
        {"DiceTooFew", dice("1,2,3"),
         "--dice: expects six whole numbers separated by commas, got '1,2,3'"},
        {"DiceTooMany", dice("0,0,0,0,0,0,0"), "got '0,0,0,0,0,0,0'"},
        {"DiceEmptyCount", dice("0,,0,0,0,0"), "got '0,,0,0,0,0'"},
        {"DiceTrailingComma", dice("0,0,0,0,0,0,"), "got '0,0,0,0,0,0,'"},
        {"DiceAsSixWords",
         {"single", "--dice", "1", "0", "0", "0", "0", "0", "--threshold", "1"},
         "--dice: expects six whole numbers separated by commas, got '1'"},
        {"DiceCountAboveRange", dice("0,0,0,0,0," + Text(kMaxCount + 1)),
         "--dice: expects a whole number from 0 to 9, got '10'"},
        {"DiceCountBelowRange", dice("0," + Text(kMinCount - 1) + ",0,0,0,0"),
         "--dice: expects a whole number from 0 to 9, got '-1'"},
        {"DiceCountNotANumber", dice("0,0,a,0,0,0"),
         "--dice: expects a whole number from 0 to 9, got 'a'"},
        {"ThresholdAboveRange",
         {"single", "--step", "10", "--threshold", Text(kMaxThreshold + 1)},
         "--threshold: expects a whole number from 0 to 200, got '201'"},
        {"ThresholdBelowRange",
         {"single", "--step", "10", "--threshold", Text(kMinThreshold - 1)},
         "--threshold: expects a whole number from 0 to 200, got '-1'"},
        {"MaximumBelowRange",
         {"table", "--max", Text(kMinMaximum - 1)},
         "--max: expects a whole number from 1 to 100, got '0'"},
        {"MaximumAboveRange",
         {"distribution", "--step", "3", "--max", Text(kMaxMaximum + 1)},
         "--max: expects a whole number from 1 to 100, got '101'"},
        {"EmptyOutputName", With(kDistribution3, {"--output", ""}),
         "--output: expects a file name, got ''"},
        {"SeparatorDigit", With(kSingle10, {"--decimal-separator", "5"}),
         "--decimal-separator: expects one printable ASCII character other than a digit, '+', "
         "'-', 'e' or 'E', got '5'"},
        // "0e4" and "0+4" would read as numbers of another value.
        {"SeparatorSmallE", With(kSingle10, {"--decimal-separator", "e"}), "got 'e'"},
        {"SeparatorCapitalE", With(kSingle10, {"--decimal-separator=E"}), "got 'E'"},
        {"SeparatorPlus", With(kSingle10, {"--decimal-separator", "+"}), "got '+'"},
        {"SeparatorSpace", With(kSingle10, {"--decimal-separator", " "}), "got ' '"},
        {"SeparatorTwoCharacters", With(kSingle10, {"--decimal-separator", ".."}), "got '..'"},
        {"SeparatorNotAscii", With(kSingle10, {"--decimal-separator", "\xc2\xb7"}),
         "got '\xc2\xb7'"},
        {"SeparatorDelEscaped", With(kSingle10, {"--decimal-separator", "\x7f"}), "got '\\x7f'"},

        // What an argument becomes in the message: escaped and cut, one line.
        {"NewlineInValue", step("1\n0"), "got '1\\n0'"},
        {"EscapeSequenceInOption", With(kSingle10, {"--\x1b[2J\x1b]0;x\x07"}),
         "--\\x1b[2J\\x1b]0;x\\x07"},
        {"ControlBytesInArgument", With(kSingle10, {"a\x01\r\x1f\x7f"}), "a\\x01\\r\\x1f\\x7f"},
        {"InvalidUtf8Byte", With(kSingle10, {"--decimal-separator", "\xff"}), "got '\\xff'"},
        {"C1ControlEscaped",
         With(kSingle10, {"x\xc2\x9b"
                          "31m"}),
         "x\\xc2\\x9b31m"},
        {"RightToLeftOverrideEscaped", step("01\xe2\x80\xae"), "got '01\\u202e'"},
        {"ZeroWidthSpaceInUnknownOption", With(kSingle10, {"--hex\xe2\x80\x8b"}), "--hex\\u200b"},
        {"FormatCharacterInCommand",
         {"tab\xc2\xadle", "--max", "5"},
         "unknown command 'tab\\u00adle'"},
        {"LineSeparatorEscaped", With(kSingle10, {"a\xe2\x80\xa8z"}), "a\\u2028z"},
        {"HundredThousandCharacterValue", step(std::string(100000, '7')),
         "got '" + std::string(60, '7') + "\u2026'"},
        {"HundredThousandCharacterOption", With(kSingle10, {"--" + std::string(100000, 'x')}),
         "--" + std::string(58, 'x') + "\u2026"},
        {"ManyExtraArguments",
         [] {
             // 20000 extra arguments of more than 100 characters each. The message names three of
             // them and ends with "and 19997 more", 20000 - 3, so its length stays bounded.
             std::vector<std::string> args = kSingle10;
             for (int i = 0; i < 20000; ++i) {
                 args.push_back(std::string(100, 'x') + std::to_string(i));
             }
             return args;
         }(),
         "and 19997 more"},
        {"HundredThousandCharacterValueAfterEquals",
         {"single", "--step=" + std::string(100000, '7'), "--threshold", "1"},
         "got '" + std::string(60, '7') + "\u2026'"},
        {"HundredThousandCharacterFlagValue",
         With(kSingle10, {"--hex=" + std::string(100000, 'x')}),
         "--hex takes no value, got '" + std::string(60, 'x') + "\u2026'"},

        // An empty value after "=" is the empty value, not the next argument.
        {"EmptyOutputAfterEquals", With(kDistribution3, {"--output=", "--hex"}),
         "--output: expects a file name, got ''"},
        {"EmptyOutputAfterEqualsBeforeASeparator",
         {"table", "--output=", "--decimal-separator=.", "--max", "1"},
         "--output: expects a file name, got ''"},
        {"EmptyStepAfterEquals",
         {"single", "--step=", "--threshold", "1"},
         "--step: expects a whole number from 3 to 50, got ''"},
        {"EmptySeparatorAfterEquals", With(kSingle10, {"--decimal-separator="}), "got ''"},

        // A single dash takes only -h: "-hex" is no -h -e -x.
        {"SingleDashHex", With(kSingle10, {"-hex"}), "unknown option '-hex'"},
        {"SingleDashHelp", {"-help"}, "unknown option '-help'"},
        {"SingleDashTwoLetters", {"table", "-hx", "--max", "1"}, "unknown option '-hx'"},
        {"SingleDashHWithValue", {"-h=1"}, "unknown option '-h=1'"},
        {"SingleDashAfterAValue",
         {"table", "--max", "1", "--output", "x.xls", "-hx"},
         "unknown option '-hx'"},
    };
}

class BadCommandLine : public ::testing::TestWithParam<BadRow> {};

// Besides the cause, each message must start with "qzcalc: ", be a single line ending in a newline
// and stay under 300 bytes.
TEST_P(BadCommandLine, GivesOneLineAndStatusTwo) {
    const BadRow& row = GetParam();
    const Result result = RunTool(row.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("qzcalc: ")) << result.err;
    EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_LT(result.err.size(), 300u) << "a short line";
    EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
    // Every byte before the final newline must be at least 0x20 and not 0x7f. Bytes from 0x80 up
    // pass, so escaped output may still hold valid UTF-8.
    for (const char c : result.err.substr(0, result.err.size() - 1)) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << "control byte " << int{byte};
    }
    // The parser library's own wording, which would leak through a message passed on.
    for (const char* words :
         {"required", "At Most", "At least", "not in range", "Value ", "The following",
          "subcommand", "excludes", "Could not convert", "bad arguments:"}) {
        EXPECT_EQ(result.err.find(words), std::string::npos) << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadCommandLine, ::testing::ValuesIn(BadRows()),
                         [](const auto& info) { return info.param.name; });

// No command at all: the usage line and where the help is, status 2.
class NoCommand : public ::testing::TestWithParam<std::vector<std::string>> {};

// Without a command, only these two lines appear, on standard error, with status 2. The help
// itself is not printed.
TEST_P(NoCommand, PointsToTheHelp) {
    const Result result = RunTool(GetParam());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Usage: qzcalc [OPTIONS] COMMAND\nqzcalc --help lists the commands\n");
}

// No arguments at all and a lone "--" are both runs without a command.
INSTANTIATE_TEST_SUITE_P(
    Rows, NoCommand, ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"--"}),
    [](const auto& info) { return info.param.empty() ? "NoArguments" : "EndOfOptionsAlone"; });

// The usage line must appear after a newline, so it is not the first line of the help.
TEST(QzcalcHelp, UsageLineIsTheHelpsOwn) {
    const Result result = RunTool({"--help"});
    EXPECT_NE(result.out.find("\nUsage: qzcalc [OPTIONS] COMMAND\n"), std::string::npos)
        << result.out;
}

// Files: written whole on success; untouched on bad arguments; the German message and
// status 1 when the system refuses.
struct FileRow {
    // Used as the test's name.
    std::string name;
    std::vector<std::string> args; // "{dir}" stands for a fresh folder
    // The expected exit status.
    int status;
    // The expected standard error, compared only when status is not 2.
    std::string err;
    bool existing = false; // {dir}/out.xls holds kOld before the run
    std::optional<std::string> fileBytes =
        std::nullopt; // {dir}/out.xls afterwards; none: as before
};

void PrintTo(const FileRow& row, std::ostream* os) {
    *os << row.name;
}

// Longer than every export written over it in these rows, so a replacement that kept the old
// length would leave old bytes visible.
const std::string kOld = "old content, longer than nothing\r\n";

// to() writes step 3's distribution with maximum 5 and a comma to the given path. Bad arguments
// must leave an old file unchanged and create none. System refusals such as a missing folder, a
// plain file used as a folder, a folder as the target, a name over the length limit or a full disk
// give the German messages with status 1.
std::vector<FileRow> FileRows() {
    const auto to = [](const std::string& path) {
        return With(kDistribution3, {"--decimal-separator", ",", "--output", path});
    };
    return {
        {"DistributionCreatesTheFile", to("{dir}/out.xls"), 0, "", false, kOneW4MaxFive},
        {"DistributionReplacesALongerFile", to("{dir}/out.xls"), 0, "", true, kOneW4MaxFive},
        {"TableWritesTheFile",
         {"table", "--max", "1", "--output={dir}/out.xls"},
         0,
         "",
         true,
         WithPoint(TableMaxOne())},
        {"BadValueLeavesTheFile",
         {"distribution", "--step", "3", "--max", "0", "--output", "{dir}/out.xls"},
         2,
         "",
         true},
        {"MissingMaximumLeavesTheFile",
         {"distribution", "--step", "10", "--output", "{dir}/out.xls"},
         2,
         "",
         true},
        {"BadArgumentCreatesNoFile", {"table", "--max", "101", "--output", "{dir}/out.xls"}, 2, ""},
        {"MissingFolder", to("{dir}/missing/out.xls"), 1, "qzcalc: Ungültiger Dateiname\n"},
        {"BelowAPlainFile", to("{dir}/out.xls/x.xls"), 1, "qzcalc: Ungültiger Dateiname\n", true},
        {"FolderAsFile", to("{dir}"), 1, "qzcalc: Dateizugriff verweigert\n"},
        {"NameTooLong", to("{dir}/" + std::string(300, 'n') + ".xls"), 1,
         "qzcalc: Ungültiger Dateiname\n"},
        {"FullDisk", to("/dev/full"), 1, "qzcalc: E/A-Fehler 28\n"},
        {"TableToFullDisk",
         {"table", "--max", "3", "--output", "/dev/full"},
         1,
         "qzcalc: E/A-Fehler 28\n"},
    };
}

class FileOutput : public ::testing::TestWithParam<FileRow> {};

TEST_P(FileOutput, IsWrittenWholeOrNotAtAll) {
    const FileRow& row = GetParam();
    TempDir dir;
    const fs::path file = dir / "out.xls";
    if (row.existing) {
        WriteAll(file, kOld);
    }
    std::vector<std::string> args;
    for (std::string arg : row.args) {
        // Replaces only the first "{dir}" in an argument, which is enough for these rows.
        if (const auto at = arg.find("{dir}"); at != std::string::npos) {
            arg.replace(at, 5, dir.Path().string());
        }
        args.push_back(arg);
    }
    const Result result = RunTool(args);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, "");
    // Rows with status 2 leave the message unchecked, because BadCommandLine checks those
    // messages.
    if (row.status != 2) {
        EXPECT_EQ(result.err, row.err);
    }
    if (row.fileBytes) {
        EXPECT_EQ(ReadAll(file), *row.fileBytes);
    } else if (row.existing) {
        EXPECT_EQ(ReadAll(file), kOld) << "the existing file was touched";
    } else {
        EXPECT_FALSE(fs::exists(file)) << "a file was created";
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) {
        ++entries;
    }
    // The folder holds out.xls alone when a file is expected and nothing otherwise, so no
    // temporary file may be left behind.
    EXPECT_EQ(entries, (row.fileBytes || row.existing) ? 1u : 0u) << "something beside the file";
}

INSTANTIATE_TEST_SUITE_P(Rows, FileOutput, ::testing::ValuesIn(FileRows()),
                         [](const auto& info) { return info.param.name; });

// cli::Run is called directly with a failing output, so the error comes from the write itself. The
// point separator is passed in place of a locale.
TEST(QzcalcOutput, FullStandardOutputIsAnInputOutputError) {
    for (const auto& args :
         {kSingle10, kDistribution3, std::vector<std::string>{"table", "--max", "2"}}) {
        FullOutput out;
        StringOutput err;
        EXPECT_EQ(cli::Run(args, {out, err, '.', kFirstColumn}), 1) << args.front();
        EXPECT_EQ(err.text, "qzcalc: E/A-Fehler 28\n");
    }
}

// Memory that runs out anywhere ends the run with one line and status 1, never an abort.
class NoMemoryOutput final : public platform::ByteOutput {
public:
    // Every write fails as if memory ran out.
    void Write(std::string_view) override { throw std::bad_alloc(); }
};

// A bad_alloc from the output, for each command, ends the run with status 1 and the German
// message, not an abort.
TEST(QzcalcOutput, MemoryRunningOutGivesOneLineAndStatusOne) {
    for (const auto& args :
         {kSingle10, kDistribution3, std::vector<std::string>{"table", "--max", "2"}}) {
        NoMemoryOutput out;
        StringOutput err;
        EXPECT_EQ(cli::Run(args, {out, err, '.', kFirstColumn}), 1) << args.front();
        EXPECT_EQ(err.text, "qzcalc: Nicht genügend Arbeitsspeicher\n");
    }
}

// Help written to a full output fails with status 1 as well, not status 0.
TEST(QzcalcOutput, HelpToAFullStandardOutputIsAnInputOutputError) {
    FullOutput out;
    StringOutput err;
    EXPECT_EQ(cli::Run(std::vector<std::string>{"--help"}, {out, err, '.', kFirstColumn}), 1);
    EXPECT_EQ(err.text, "qzcalc: E/A-Fehler 28\n");
}

// When standard error also fails, the status still tells the cause: 2 for missing options, 1 for
// an unwritable file. Nothing leaks to standard output.
TEST(QzcalcOutput, AFullStandardErrorStillGivesTheStatus) {
    StringOutput out;
    FullOutput err;
    EXPECT_EQ(cli::Run(std::vector<std::string>{"single"}, {out, err, '.', kFirstColumn}), 2);
    EXPECT_EQ(
        cli::Run(With(kDistribution3, {"--output", "/dev/full"}), {out, err, '.', kFirstColumn}),
        1);
    EXPECT_EQ(out.text, "");
}

// The help: generated, for the whole tool and for each command, within 80 columns.
struct HelpRow {
    // Used as the test's name.
    std::string name;
    // The arguments after the program name.
    std::vector<std::string> args;
    std::vector<std::string> names;  // what the text must name
    std::vector<std::string> absent; // what it must not
};

void PrintTo(const HelpRow& row, std::ostream* os) {
    *os << row.name;
}

class Help : public ::testing::TestWithParam<HelpRow> {};

// Help succeeds silently on standard error. It must name what the row lists and omit the rest, and
// each line is checked against 80 columns.
TEST_P(Help, NamesTheOptionsOfItsCommandWithinEightyColumns) {
    const HelpRow& row = GetParam();
    const Result result = RunTool(row.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const std::string& name : row.names) {
        EXPECT_NE(result.out.find(name), std::string::npos) << name;
    }
    for (const std::string& name : row.absent) {
        EXPECT_EQ(result.out.find(name), std::string::npos) << name;
    }
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

// The last three rows put --help after a bad value, after an unknown option, and -h before a
// missing value. The help wins in each case, and no fault is reported.
INSTANTIATE_TEST_SUITE_P(
    Rows, Help,
    ::testing::Values(
        HelpRow{"Tool", {"--help"}, {"single", "distribution", "table", "--help"}, {"--max"}},
        HelpRow{"ShortFlag", {"-h"}, {"single", "distribution", "table"}, {"--max"}},
        HelpRow{"Single",
                {"single", "--help"},
                {"--step N", "--dice A,B,C,D,E,F", "--threshold S", "--hex",
                 "--decimal-separator C", "3 to 50", "0 to 9", "0 to 200"},
                {"--max", "--output"}},
        HelpRow{"Distribution",
                {"distribution", "--help"},
                {"--step N", "--dice A,B,C,D,E,F", "--max N", "--output FILE", "--hex",
                 "--decimal-separator C", "1 to 100", "- is standard output"},
                {"--threshold"}},
        HelpRow{"Table",
                {"table", "--help"},
                {"--max N", "--output FILE", "--decimal-separator C"},
                {"--step", "--dice", "--threshold", "--hex"}},
        HelpRow{"AmongOptions",
                {"table", "--max", "5", "-h"},
                {"--max N", "--output FILE"},
                {"--threshold"}},
        // --help anywhere: the command's help, whatever is wrong with the rest.
        HelpRow{"AfterAValueOutOfRange",
                {"single", "--step", "99", "--help"},
                {"--threshold S", "--hex"},
                {"--max", "not in range"}},
        HelpRow{"AfterAnUnknownOption",
                {"single", "--bogus", "--help"},
                {"--threshold S", "--hex"},
                {"--max", "bogus"}},
        HelpRow{"BeforeAMissingValue",
                {"distribution", "-h", "--max"},
                {"--max N", "--output FILE"},
                {"--threshold"}}),
    [](const auto& info) { return info.param.name; });

// The version: debian/changelog's, on standard output, for either spelling.
class Version : public ::testing::TestWithParam<std::string> {};

// Both spellings print the program name and the compiled-in version on one line with status 0.
TEST_P(Version, PrintsTheReleaseOnStandardOutput) {
    const Result result = RunTool({GetParam()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "qzcalc " QZ_VERSION "\n");
    EXPECT_EQ(result.err, "");
}

// Index 0 is "--version", named Long; "-V" is Short.
INSTANTIATE_TEST_SUITE_P(Flags, Version, ::testing::Values("--version", "-V"),
                         [](const auto& info) { return info.index == 0 ? "Long" : "Short"; });

// --help after a complete set of options prints help instead of running the command, so no file
// appears.
TEST(QzcalcHelp, CommandHelpDoesNotRunTheCommand) {
    TempDir dir;
    const Result result =
        RunTool({"table", "--max", "5", "--output", (dir / "out.xls").string(), "--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fs::exists(dir / "out.xls"));
}

// The numbers: the same bytes as the window's formatter and calculations.

TEST(QzcalcDistribution, SameBytesAsTheExportFormatter) {
    // A pool, the table's maximum and the separator for one comparison.
    struct Case {
        DicePool pool;
        std::int32_t maximum;
        char separator;
    };
    const std::vector<Case> cases{
        {PoolForStep(3), 5, ','},     {PoolForStep(4), 100, ','},   {PoolForStep(10), 20, ','},
        {PoolForStep(30), 60, '.'},   {PoolForStep(50), 100, ','},  {{9, 9, 9, 9, 9, 9}, 100, '.'},
        {{0, 0, 0, 0, 0, 0}, 7, ','}, {{2, 0, 1, 0, 3, 0}, 1, ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dice " + DiceArgument(c.pool) + " max " + std::to_string(c.maximum));
        const CumulativeCounts counts = CumulativeFromPool(c.pool);
        const std::string expected =
            DistributionFileText(counts, Distribution(counts, c.maximum), c.separator);
        // The export has maximum + 4 lines: the header, the counts row, the "k:" line and one line
        // for each k from 0 to the maximum. For maximum 5 that is 9.
        ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), c.maximum + 4);
        const Result result =
            RunTool({"distribution", "--dice", DiceArgument(c.pool), "--max", Text(c.maximum),
                     "--decimal-separator", std::string(1, c.separator)});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, expected);
    }
}

// For every step, --step and its --dice spelling must give the same bytes.
TEST(QzcalcDistribution, StepGivesTheSameBytesAsItsDice) {
    for (int step = kMinStep; step <= kMaxStep; ++step) {
        const Result byStep = RunTool({"distribution", "--step", Text(step), "--max", "30"});
        const Result byDice =
            RunTool({"distribution", "--dice", DiceArgument(PoolForStep(step)), "--max", "30"});
        EXPECT_EQ(byStep.status, 0);
        EXPECT_EQ(byStep.out, byDice.out) << "step " << step;
    }
}

// Reads the hex table line by line after the "k:" header. Each literal must equal HexLiteral of
// the stored double, widened, and strtold must give that double back exactly. At the end, at must
// reach the output's size, so nothing may follow the last line.
TEST(QzcalcDistribution, HexGivesTheStoredDoublesExactly) {
    const Result result = RunTool({"distribution", "--step", "50", "--max", "100", "--hex"});
    ASSERT_EQ(result.status, 0);
    PoolExceedance pool(CumulativeFromPool(PoolForStep(50)));
    std::vector<double> table(101);
    pool.FillDistribution(table, 100);
    const std::string header = "k:\tP(X>k):\r\n";
    std::size_t at = result.out.find(header);
    ASSERT_NE(at, std::string::npos);
    at += header.size();
    for (std::size_t k = 0; k <= 100; ++k) {
        const std::size_t end = result.out.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = result.out.substr(at, end - at);
        const std::string prefix = std::to_string(k) + "\t";
        ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
        const std::string literal = line.substr(prefix.size());
        EXPECT_EQ(literal, HexLiteral(WidenToExtended(table[k])));
        EXPECT_EQ(std::strtold(literal.c_str(), nullptr), static_cast<long double>(table[k]))
            << "k = " << k;
        at = end + 2;
    }
    EXPECT_EQ(at, result.out.size());
}

// The hex output of single must equal HexLiteral of ExceedProbability's result for the same pool
// and threshold. Where long double is x87, parsing it back must reproduce the same bits.
TEST(QzcalcSingle, HexIsTheExtendedValueOfTheCommand) {
    for (const auto& [step, threshold] :
         std::vector<std::pair<int, int>>{{10, 10}, {4, 29}, {50, 60}, {30, 200}}) {
        const Result result =
            RunTool({"single", "--step", Text(step), "--threshold", Text(threshold), "--hex"});
        ASSERT_EQ(result.status, 0);
        PoolExceedance pool(CumulativeFromPool(PoolForStep(step)));
        const Extended p = pool.ExceedProbability(1, threshold);
        EXPECT_EQ(result.out, HexLiteral(p) + "\n");
#if QZ_LONG_DOUBLE_IS_X87
        EXPECT_EQ(BitsOf(std::strtold(result.out.c_str(), nullptr)), BitsOf(p));
#endif
    }
}

// The table holds a header of "TS" and k = 0 to 40, then one row per step. Each row has the step's
// table entries as double texts with a comma.
TEST(QzcalcTableCommand, RowsAreTheDistributionsOfEveryStep) {
    const Result result = RunTool({"table", "--max", "40", "--decimal-separator", ","});
    ASSERT_EQ(result.status, 0);
    std::string expected = "TS";
    for (int k = 0; k <= 40; ++k) {
        expected += '\t' + std::to_string(k);
    }
    expected += "\r\n";
    for (int step = kMinStep; step <= kMaxStep; ++step) {
        PoolExceedance pool(CumulativeFromPool(PoolForStep(step)));
        std::vector<double> table(41);
        pool.FillDistribution(table, 40);
        expected += std::to_string(step);
        for (const double entry : table) {
            expected += '\t' + ProbabilityText(WidenToExtended(entry), ',');
        }
        expected += "\r\n";
    }
    EXPECT_EQ(result.out, expected);
}

// ParseCommandLine fills the plain Options struct. Options not given stay empty or false, and
// --step turns into that step's pool. With --help, no options come back, only the help text.
TEST(QzcalcOptions, ParsesIntoThePlainStruct) {
    const std::vector<std::string> args{
        "distribution", "--dice", "1,2,3,4,5,6",         "--max", "100", "--output",
        "x.xls",        "--hex",  "--decimal-separator", ";"};
    const cli::Request request = cli::ParseCommandLine(args);
    ASSERT_TRUE(request.options.has_value());
    const cli::Options& options = *request.options;
    EXPECT_EQ(options.command, cli::Command::Distribution);
    EXPECT_EQ(options.pool, (DicePool{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(options.maximum, 100);
    EXPECT_EQ(options.output, "x.xls");
    EXPECT_TRUE(options.hex);
    EXPECT_EQ(options.separator, ';');

    const cli::Request single = cli::ParseCommandLine(
        std::vector<std::string>{"single", "--threshold", "0", "--step", "50"});
    ASSERT_TRUE(single.options.has_value());
    EXPECT_EQ(single.options->command, cli::Command::Single);
    EXPECT_EQ(single.options->pool, PoolForStep(50));
    EXPECT_EQ(single.options->threshold, 0);
    EXPECT_FALSE(single.options->separator.has_value());
    EXPECT_FALSE(single.options->output.has_value());
    EXPECT_FALSE(single.options->hex);

    const cli::Request help = cli::ParseCommandLine(std::vector<std::string>{"table", "--help"});
    EXPECT_FALSE(help.options.has_value());
    EXPECT_NE(help.help.find("--max"), std::string::npos);
}

// A value that begins with a single dash is taken as a value where an option expects one. A value
// that begins with two dashes must follow an equals sign.
TEST(QzcalcOptions, ValueThatBeginsWithADashIsAValue) {
    // A file name after --output, as before: only words in the place of an option are refused.
    const cli::Request request = cli::ParseCommandLine(
        std::vector<std::string>{"table", "--max", "1", "--output", "-x.xls"});
    ASSERT_TRUE(request.options.has_value());
    EXPECT_EQ(request.options->output, "-x.xls");

    // One that begins with two dashes goes after an equals sign.
    const cli::Request joined =
        cli::ParseCommandLine(std::vector<std::string>{"table", "--max", "1", "--output=--x.xls"});
    ASSERT_TRUE(joined.options.has_value());
    EXPECT_EQ(joined.options->output, "--x.xls");
}

} // namespace
} // namespace qz

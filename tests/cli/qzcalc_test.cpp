// The command-line tool qzcalc, run as a program: arguments, output, errors, exit status.
#include "calculator/calculator.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "export/distribution_file.h"
#include "probability/exceedance.h"
#include "probability/number_text.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::TempDir;
using testing_support::WriteAll;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs qzcalc with args under the given locale (LC_ALL) and nothing else in its
// environment; standard output goes to stdoutPath (a file of dir when empty).
Result RunQzcalc(const std::vector<std::string>& args, const std::string& locale,
                 const fs::path& dir, const std::string& stdoutPath = "") {
    const fs::path outPath = stdoutPath.empty() ? dir / ".stdout" : fs::path(stdoutPath);
    const fs::path errPath = dir / ".stderr";
    std::vector<std::string> argvStrings{QZCALC_PATH};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argvStrings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    std::string localeVar = "LC_ALL=" + locale;
    std::string pathVar = "PATH=/usr/bin:/bin";
    char* envp[] = {localeVar.data(), pathVar.data(), nullptr};

    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), envp);
        _exit(127);
    }
    Result result;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdoutPath.empty()) {
        result.out = ReadAll(outPath);
        fs::remove(outPath);
    }
    result.err = ReadAll(errPath);
    fs::remove(errPath);
    return result;
}

bool LocaleAvailable(const std::string& name) {
    locale_t locale = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return false;
    }
    freelocale(locale);
    return true;
}

const std::string kHeader = "W4\tW6\tW8\tW10\tW12\tW20\r\n";
const std::string kOneW4MaxFive = kHeader + "1\t0\t0\t0\t0\t0\t\r\n"
                                            "k:\tP(X>k):\r\n"
                                            "0\t1\r\n"
                                            "1\t0,75\r\n"
                                            "2\t0,5\r\n"
                                            "3\t0,25\r\n"
                                            "4\t0,25\r\n"
                                            "5\t0,1875\r\n";

std::string WithPoint(std::string text) {
    for (auto& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    return text;
}

// table --max 1: P(X>0) is 1 for every step; P(X>1) is 1 for pools of two dice and more
// (steps 8 on) and 1 - 1/a for the single die of steps 3 to 7.
std::string TableMaxOne() {
    std::string text = "TS\t0\t1\r\n";
    const char* single[] = {"0,75", "0,833333333333333", "0,875", "0,9", "0,916666666666667"};
    for (int step = 3; step <= 50; ++step) {
        text += std::to_string(step) + "\t1\t" + (step <= 7 ? single[step - 3] : "1") + "\r\n";
    }
    return text;
}

struct Row {
    std::string name;
    std::vector<std::string> args; // "{dir}" stands for a fresh folder
    int status;
    std::string out; // standard output, exactly
    std::string err; // standard error, exactly
    std::string locale = "C";
    std::optional<std::string> fileBytes; // the content of {dir}/out.xls afterwards
    bool existingFile = false;            // {dir}/out.xls holds "old" before the run
    bool stdoutToFull = false;            // standard output is /dev/full
};

const std::string kOld = "old content, longer than nothing\r\n";

std::string Usage() {
    return cli::UsageText();
}

std::string Repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

std::string BadArgument(const std::string& message) {
    return "qzcalc: " + message + "\n";
}

const std::string kWholeStep = "--step: expects a whole number from 3 to 50, got ";
const std::string kDiceAccepts =
    "--dice: expects six whole numbers from 0 to 9 separated by commas, the counts of "
    "W4,W6,W8,W10,W12,W20; got ";
const std::string kSeparatorAccepts =
    "--decimal-separator: expects one printable ASCII character other than a digit, '+', '-', "
    "'e' or 'E', got ";
const std::string kUnknownCommandTail = ": expects single, distribution, table or --help";
const std::string kEllipsis = "\u2026";

std::vector<Row> Rows() {
    const std::vector<std::string> s10{"single", "--step", "10", "--threshold", "10"};
    auto with = [](std::vector<std::string> base, std::initializer_list<std::string> more) {
        base.insert(base.end(), more);
        return base;
    };
    const std::vector<std::string> d3{"distribution", "--step", "3", "--max", "5"};
    return {
        // Help and the single value.
        {"Help", {"--help"}, 0, Usage(), ""},
        {"HelpAfterCommand", {"single", "--help"}, 0, Usage(), ""},
        {"SingleStepTen", with(s10, {"--decimal-separator", ","}), 0, "P(X>10)=0,4\n", ""},
        {"SingleDefaultSeparatorOfCLocale", s10, 0, "P(X>10)=0.4\n", ""},
        {"SingleDefaultSeparatorOfGermanLocale", s10, 0, "P(X>10)=0,4\n", "", "de_DE.UTF-8"},
        {"SingleGivenSeparatorBeatsLocale", with(s10, {"--decimal-separator", "."}), 0,
         "P(X>10)=0.4\n", "", "de_DE.UTF-8"},
        {"SingleEqualsForm", {"single", "--step=10", "--threshold=10"}, 0, "P(X>10)=0.4\n", ""},
        {"SingleDiceOfStepTen",
         {"single", "--dice", "0,1,0,1,0,0", "--threshold", "10", "--decimal-separator", ","},
         0,
         "P(X>10)=0,4\n",
         ""},
        {"SingleOneW4ScientificText",
         {"single", "--step", "3", "--threshold", "40", "--decimal-separator", ","},
         0,
         "P(X>40)=9,5367431640625E-7\n",
         ""},
        {"SingleEmptyPool",
         {"single", "--dice", "0,0,0,0,0,0", "--threshold", "10"},
         0,
         "P(X>10)=0\n",
         ""},
        {"SingleThresholdZero",
         {"single", "--step", "50", "--threshold", "0"},
         0,
         "P(X>0)=1\n",
         ""},
        {"SingleIsTheExtendedValue",
         {"single", "--step", "4", "--threshold", "29", "--decimal-separator", ","},
         0,
         "P(X>29)=0,000128600823045267\n",
         ""},
        {"SingleLargestPool",
         {"single", "--dice", "9,9,9,9,9,9", "--threshold", "53"},
         0,
         "P(X>53)=1\n",
         ""},
        {"SingleHexStepTen", with(s10, {"--hex"}), 0, "0xc.ccccccccccccccfp-5\n", ""},
        {"SingleHexQuarter",
         {"single", "--hex", "--step", "3", "--threshold", "4"},
         0,
         "0x8p-5\n",
         ""},

        // The distribution: the export file's bytes.
        {"DistributionOneW4MaxFive", with(d3, {"--decimal-separator", ","}), 0, kOneW4MaxFive, ""},
        {"DistributionPoint", with(d3, {"--decimal-separator", "."}), 0, WithPoint(kOneW4MaxFive),
         ""},
        {"DistributionGermanLocale", d3, 0, kOneW4MaxFive, "", "de_DE.UTF-8"},
        {"DistributionToFile", with(d3, {"--output", "{dir}/out.xls", "--decimal-separator", ","}),
         0, "", "", "C", kOneW4MaxFive},
        {"DistributionReplacesLongerFile",
         with(d3, {"--output", "{dir}/out.xls", "--decimal-separator", ","}), 0, "", "", "C",
         kOneW4MaxFive, true},
        {"DistributionHex", with(d3, {"--hex"}), 0,
         kHeader + "1\t0\t0\t0\t0\t0\t\r\nk:\tP(X>k):\r\n0\t0x8p-3\r\n1\t0xcp-4\r\n"
                   "2\t0x8p-4\r\n3\t0x8p-5\r\n4\t0x8p-5\r\n5\t0xcp-6\r\n",
         ""},
        {"DistributionEmptyPool",
         {"distribution", "--dice", "0,0,0,0,0,0", "--max", "2"},
         0,
         kHeader + "0\t0\t0\t0\t0\t0\t\r\nk:\tP(X>k):\r\n0\t0\r\n1\t0\r\n2\t0\r\n",
         ""},
        {"DistributionDiceRow",
         {"distribution", "--dice", "1,2,3,4,5,6", "--max", "1"},
         0,
         kHeader + "1\t2\t3\t4\t5\t6\t\r\nk:\tP(X>k):\r\n0\t1\r\n1\t1\r\n",
         ""},

        // The table for every step.
        {"TableMaxOne", {"table", "--max", "1", "--decimal-separator", ","}, 0, TableMaxOne(), ""},
        {"TableToFile",
         {"table", "--max", "1", "--output", "{dir}/out.xls"},
         0,
         "",
         "",
         "de_DE.UTF-8",
         TableMaxOne()},

        // Bad arguments: one line, status 2, nothing written.
        {"NoArguments",
         {},
         2,
         "",
         BadArgument("missing command: expects single, distribution, table or --help")},
        {"UnknownCommand",
         {"compute"},
         2,
         "",
         BadArgument("unknown command 'compute': expects single, distribution, table or --help")},
        {"UnknownOption", with(s10, {"--bogus"}), 2, "",
         BadArgument("unknown option '--bogus' (see qzcalc --help)")},
        {"MissingThreshold",
         {"single", "--step", "10"},
         2,
         "",
         BadArgument("single: missing --threshold S (0 to 200)")},
        {"MissingPool",
         {"single", "--threshold", "10"},
         2,
         "",
         BadArgument("single: missing --step N (3 to 50) or --dice A,B,C,D,E,F")},
        {"MissingMaximum",
         {"distribution", "--step", "10", "--output", "{dir}/out.xls"},
         2,
         "",
         BadArgument("distribution: missing --max N (1 to 100)"),
         "C",
         std::nullopt,
         true},
        {"TableMissingMaximum", {"table"}, 2, "", BadArgument("table: missing --max N (1 to 100)")},
        {"MissingValue",
         {"single", "--step", "10", "--threshold"},
         2,
         "",
         BadArgument("--threshold: missing value")},
        {"StepNotANumber",
         {"single", "--step", "abc", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'abc'")},
        {"StepFraction",
         {"single", "--step", "1.5", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'1.5'")},
        {"StepEmpty",
         {"single", "--step", "", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "''")},
        {"StepTrailingLetter",
         {"single", "--step", "10x", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'10x'")},
        {"StepBelowRange",
         {"single", "--step", "2", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'2'")},
        {"StepAboveRange",
         {"single", "--step", "51", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'51'")},
        {"StepNegative",
         {"single", "--step", "-3", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'-3'")},
        {"StepHuge",
         {"single", "--step", "99999999999999999999", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'99999999999999999999'")},
        {"DiceTooFew",
         {"single", "--dice", "1,2,3", "--threshold", "1"},
         2,
         "",
         BadArgument(kDiceAccepts + "'1,2,3'")},
        {"DiceTooMany",
         {"single", "--dice", "0,0,0,0,0,0,0", "--threshold", "1"},
         2,
         "",
         BadArgument(kDiceAccepts + "'0,0,0,0,0,0,0'")},
        {"DiceTrailingComma",
         {"single", "--dice", "0,0,0,0,0,0,", "--threshold", "1"},
         2,
         "",
         BadArgument(kDiceAccepts + "'0,0,0,0,0,0,'")},
        {"DiceEmptyCount",
         {"single", "--dice", "0,,0,0,0,0", "--threshold", "1"},
         2,
         "",
         BadArgument(kDiceAccepts + "'0,,0,0,0,0'")},
        {"DiceCountAboveNine",
         {"single", "--dice", "0,0,0,0,0,10", "--threshold", "1"},
         2,
         "",
         BadArgument(kDiceAccepts + "'0,0,0,0,0,10'")},
        {"DiceCountNegative",
         {"single", "--dice", "0,-1,0,0,0,0", "--threshold", "1"},
         2,
         "",
         BadArgument(kDiceAccepts + "'0,-1,0,0,0,0'")},
        {"ThresholdAboveRange",
         {"single", "--step", "10", "--threshold", "201"},
         2,
         "",
         BadArgument("--threshold: expects a whole number from 0 to 200, got '201'")},
        {"ThresholdNegative",
         {"single", "--step", "10", "--threshold", "-1"},
         2,
         "",
         BadArgument("--threshold: expects a whole number from 0 to 200, got '-1'")},
        {"MaximumZero",
         {"distribution", "--step", "10", "--max", "0", "--output", "{dir}/out.xls"},
         2,
         "",
         BadArgument("--max: expects a whole number from 1 to 100, got '0'")},
        {"MaximumAboveRange",
         {"distribution", "--step", "10", "--output", "{dir}/out.xls", "--max", "101"},
         2,
         "",
         BadArgument("--max: expects a whole number from 1 to 100, got '101'"),
         "C",
         std::nullopt,
         true},
        {"TableMaximumAboveRange",
         {"table", "--max", "101"},
         2,
         "",
         BadArgument("--max: expects a whole number from 1 to 100, got '101'")},
        {"StepWithDice",
         {"single", "--step", "10", "--dice", "0,0,0,0,0,0", "--threshold", "1"},
         2,
         "",
         BadArgument("--dice: not together with --step; give one of them")},
        {"DiceWithStep",
         {"distribution", "--dice", "0,0,0,0,0,0", "--step", "10", "--max", "5", "--output",
          "{dir}/out.xls"},
         2,
         "",
         BadArgument("--step: not together with --dice; give one of them"),
         "C",
         std::nullopt,
         true},
        {"SeparatorTwoCharacters", with(s10, {"--decimal-separator", "ab"}), 2, "",
         BadArgument(kSeparatorAccepts + "'ab'")},
        {"SeparatorEmpty", with(s10, {"--decimal-separator", ""}), 2, "",
         BadArgument(kSeparatorAccepts + "''")},
        {"SeparatorDigit", with(s10, {"--decimal-separator", "5"}), 2, "",
         BadArgument(kSeparatorAccepts + "'5'")},
        {"SeparatorNotAscii", with(s10, {"--decimal-separator", "\xc2\xb7"}), 2, "",
         BadArgument(kSeparatorAccepts + "'\xc2\xb7'")},
        // "0e4" and "0+4" would read as numbers of another value.
        {"SeparatorSmallE", with(s10, {"--decimal-separator", "e"}), 2, "",
         BadArgument(kSeparatorAccepts + "'e'")},
        {"SeparatorCapitalE", with(s10, {"--decimal-separator=E"}), 2, "",
         BadArgument(kSeparatorAccepts + "'E'")},
        {"SeparatorPlus", with(s10, {"--decimal-separator", "+"}), 2, "",
         BadArgument(kSeparatorAccepts + "'+'")},
        {"SeparatorMinus", with(s10, {"--decimal-separator", "-"}), 2, "",
         BadArgument(kSeparatorAccepts + "'-'")},
        {"SeparatorSpace", with(s10, {"--decimal-separator", " "}), 2, "",
         BadArgument(kSeparatorAccepts + "' '")},
        {"SeparatorDelShownEscaped", with(s10, {"--decimal-separator", "\x7f"}), 2, "",
         BadArgument(kSeparatorAccepts + "'\\x7f'")},
        {"SingleSemicolonSeparator", with(s10, {"--decimal-separator=;"}), 0, "P(X>10)=0;4\n", ""},
        {"OptionTwice", with(s10, {"--threshold", "2"}), 2, "",
         BadArgument("--threshold: given more than once")},
        {"OptionOfAnotherCommand", with(s10, {"--max", "5"}), 2, "",
         BadArgument("--max: not an option of single (see qzcalc --help)")},
        {"SingleHasNoOutput", with(s10, {"--output", "{dir}/out.xls"}), 2, "",
         BadArgument("--output: not an option of single (see qzcalc --help)")},
        {"TableHasNoStep",
         {"table", "--max", "5", "--step", "5"},
         2,
         "",
         BadArgument("--step: not an option of table (see qzcalc --help)")},
        {"TableHasNoHex",
         {"table", "--max", "5", "--hex", "--output", "{dir}/out.xls"},
         2,
         "",
         BadArgument("--hex: not an option of table (see qzcalc --help)")},
        {"FlagWithValue", with(s10, {"--hex=1"}), 2, "",
         BadArgument("--hex: takes no value, got '1'")},
        {"ExtraArgument", with(s10, {"extra"}), 2, "",
         BadArgument("unexpected argument 'extra': single takes only options (see qzcalc --help)")},
        {"EmptyOutputName", with(d3, {"--output", ""}), 2, "",
         BadArgument("--output: expects a file name, got ''")},
        {"EmptyOutputNameAfterEquals", with(d3, {"--output=", "{dir}/out.xls"}), 2, "",
         BadArgument("--output: expects a file name, got ''")},
        {"EmptyValueAfterEqualsIsNotTheNextArgument",
         {"single", "--step=", "10", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "''")},
        {"FlagWithTrueValue", with(s10, {"--hex=true"}), 2, "",
         BadArgument("--hex: takes no value, got 'true'")},
        {"FlagWithEmptyValue", with(s10, {"--hex="}), 2, "",
         BadArgument("--hex: takes no value, got ''")},
        {"HelpWithValue", with(s10, {"--help=x"}), 2, "",
         BadArgument("unknown option '--help' (see qzcalc --help)")},
        {"DoubleDash", with(s10, {"--"}), 2, "",
         BadArgument("unknown option '--' (see qzcalc --help)")},
        {"DoubleDashAsValue", with(s10, {"--decimal-separator", "--"}), 2, "",
         BadArgument(kSeparatorAccepts + "'--'")},
        {"OptionAtTheEndOfAnotherCommand", with(s10, {"--max"}), 2, "",
         BadArgument("--max: not an option of single (see qzcalc --help)")},
        {"OptionTwiceAtTheEnd", with(s10, {"--threshold"}), 2, "",
         BadArgument("--threshold: given more than once")},
        {"ShortHelpAmongOptions", {"table", "--max", "5", "-h"}, 0, Usage(), ""},
        {"ShortHelpJoined", with(s10, {"-hx"}), 2, "",
         BadArgument("unexpected argument '-hx': single takes only options (see qzcalc --help)")},

        // The first bad argument is the one reported; help counts only before it.
        {"UnknownOptionBeforeBadValue",
         {"single", "--bogus", "--step", "2", "--threshold", "1"},
         2,
         "",
         BadArgument("unknown option '--bogus' (see qzcalc --help)")},
        {"BadValueBeforeUnknownOption",
         {"single", "--step", "2", "--bogus", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'2'")},
        {"ExtraArgumentBeforeMissingValue", with(s10, {"extra", "--hex", "--max"}), 2, "",
         BadArgument("unexpected argument 'extra': single takes only options (see qzcalc --help)")},
        {"HelpBeforeBadArguments", {"single", "--help", "--step", "2", "--bogus"}, 0, Usage(), ""},
        {"BadArgumentBeforeHelp",
         {"single", "--step", "2", "--help"},
         2,
         "",
         BadArgument(kWholeStep + "'2'")},

        // Arguments in messages: escaped, cut, one line.
        {"NewlineInCommand",
         {"sin\ngle", "--step", "10"},
         2,
         "",
         BadArgument("unknown command 'sin\\ngle'" + kUnknownCommandTail)},
        {"TabInValue",
         {"single", "--step", "1\t0", "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'1\\t0'")},
        {"EscapeSequenceInOption", with(s10, {"--\x1b[2J\x1b]0;x\x07"}), 2, "",
         BadArgument("unknown option '--\\x1b[2J\\x1b]0;x\\x07' (see qzcalc --help)")},
        {"OtherControlBytesInArgument", with(s10, {"a\x01\r\x1f\x7f"}), 2, "",
         BadArgument("unexpected argument 'a\\x01\\r\\x1f\\x7f': single takes only options "
                     "(see qzcalc --help)")},
        {"InvalidUtf8Byte", with(s10, {"--decimal-separator", "\xff"}), 2, "",
         BadArgument(kSeparatorAccepts + "'\\xff'")},
        {"TruncatedUtf8Sequence",
         {"single", "--dice", "1,2,\xc3", "--threshold", "1"},
         2,
         "",
         BadArgument(kDiceAccepts + "'1,2,\\xc3'")},
        {"OverlongAndSurrogateUtf8",
         {"x\xc0\xafy\xed\xa0\x80z"},
         2,
         "",
         BadArgument("unknown command 'x\\xc0\\xafy\\xed\\xa0\\x80z'" + kUnknownCommandTail)},
        {"C1ControlEscaped",
         {"x\xc2\x9b"
          "31m"},
         2,
         "",
         BadArgument("unknown command 'x\\xc2\\x9b31m'" + kUnknownCommandTail)},
        {"ValidUtf8Kept",
         {"W\xc3\xbcrfel\xf0\x9f\x8e\xb2\xe2\x82\xac"},
         2,
         "",
         BadArgument("unknown command 'W\xc3\xbcrfel\xf0\x9f\x8e\xb2\xe2\x82\xac'" +
                     kUnknownCommandTail)},
        {"HundredThousandCharacterValue",
         {"single", "--step", std::string(100000, '7'), "--threshold", "1"},
         2,
         "",
         BadArgument(kWholeStep + "'" + std::string(60, '7') + kEllipsis + "'")},
        {"HundredThousandCharacterOption", with(s10, {"--" + std::string(100000, 'x') + "=1"}), 2,
         "",
         BadArgument("unknown option '--" + std::string(58, 'x') + kEllipsis +
                     "' (see qzcalc --help)")},
        {"SixtyCharactersNotCut",
         {std::string(60, 'c')},
         2,
         "",
         BadArgument("unknown command '" + std::string(60, 'c') + "'" + kUnknownCommandTail)},
        {"CutBeforeAnEscape",
         {std::string(59, 'c') + "\nc"},
         2,
         "",
         BadArgument("unknown command '" + std::string(59, 'c') + kEllipsis + "'" +
                     kUnknownCommandTail)},
        {"CutBetweenWholeCharacters",
         {Repeated("\xc3\xa4", 100)},
         2,
         "",
         BadArgument("unknown command '" + Repeated("\xc3\xa4", 60) + kEllipsis + "'" +
                     kUnknownCommandTail)},

        // Input/output errors: the German message, status 1.
        {"OutputInMissingFolder", with(d3, {"--output", "{dir}/missing/out.xls"}), 1, "",
         "qzcalc: Ungültiger Dateiname\n"},
        {"OutputBelowPlainFile", with(d3, {"--output", "{dir}/out.xls/x.xls"}), 1, "",
         "qzcalc: Ungültiger Dateiname\n", "C", std::nullopt, true},
        {"OutputIsAFolder", with(d3, {"--output", "{dir}"}), 1, "",
         "qzcalc: Dateizugriff verweigert\n"},
        {"OutputNameTooLong", with(d3, {"--output", "{dir}/" + std::string(300, 'n') + ".xls"}), 1,
         "", "qzcalc: Ungültiger Dateiname\n"},
        {"OutputToFullDisk", with(d3, {"--output", "/dev/full"}), 1, "", "qzcalc: E/A-Fehler 28\n"},
        {"TableToFullDisk",
         {"table", "--max", "3", "--output", "/dev/full"},
         1,
         "",
         "qzcalc: E/A-Fehler 28\n"},
        {"StandardOutputFull", d3, 1, "", "qzcalc: E/A-Fehler 28\n", "C", std::nullopt, false,
         true},
        {"SingleToFullStandardOutput", s10, 1, "", "qzcalc: E/A-Fehler 28\n", "C", std::nullopt,
         false, true},
    };
}

// Rows print as their names, not as bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

class QzcalcTable : public ::testing::TestWithParam<Row> {};

TEST_P(QzcalcTable, OutputErrorAndStatus) {
    const Row& row = GetParam();
    if (row.locale != "C" && !LocaleAvailable(row.locale)) {
        GTEST_SKIP() << "locale " << row.locale << " is not installed (scripts/install-deps.sh)";
    }
    TempDir dir;
    const fs::path file = dir.Path() / "out.xls";
    if (row.existingFile) {
        WriteAll(file, kOld);
    }
    std::vector<std::string> args;
    for (std::string arg : row.args) {
        if (const auto at = arg.find("{dir}"); at != std::string::npos) {
            arg.replace(at, 5, dir.Path().string());
        }
        args.push_back(arg);
    }
    const Result result =
        RunQzcalc(args, row.locale, dir.Path(), row.stdoutToFull ? "/dev/full" : "");
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.err, row.err);
    if (row.status != 0) {
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line";
        EXPECT_LT(result.err.size(), 300u) << "a short line";
    }
    if (row.fileBytes) {
        EXPECT_EQ(ReadAll(file), *row.fileBytes);
    } else if (row.existingFile) {
        EXPECT_EQ(ReadAll(file), kOld) << "the existing file was touched";
    } else {
        EXPECT_FALSE(fs::exists(file)) << "a file was created";
    }
    // Nothing else appears in the folder.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, (row.fileBytes || row.existingFile) ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, QzcalcTable, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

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

TEST(QzcalcDistribution, SameBytesAsTheExportWriter) {
    TempDir dir;
    struct Case {
        DicePool pool;
        std::int16_t maximum;
        char separator;
    };
    const std::vector<Case> cases{
        {PoolForStep(3), 5, ','},     {PoolForStep(4), 100, ','},   {PoolForStep(10), 20, ','},
        {PoolForStep(30), 60, '.'},   {PoolForStep(50), 100, ','},  {{9, 9, 9, 9, 9, 9}, 100, '.'},
        {{0, 0, 0, 0, 0, 0}, 7, ','}, {{2, 0, 1, 0, 3, 0}, 1, ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dice " + DiceArgument(c.pool) + " max " + std::to_string(c.maximum));
        // The window's path: the table of "Verteilung", then the export writer.
        const CumulativeCounts counts = CumulativeFromPool(c.pool);
        const std::string expected =
            DistributionFileText(counts, Distribution(counts, c.maximum), c.separator);
        ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), c.maximum + 4);

        const std::vector<std::string> args{"distribution",
                                            "--dice",
                                            DiceArgument(c.pool),
                                            "--max",
                                            std::to_string(c.maximum),
                                            "--decimal-separator",
                                            std::string(1, c.separator)};
        const Result toStdout = RunQzcalc(args, "C", dir.Path());
        EXPECT_EQ(toStdout.status, 0);
        EXPECT_EQ(toStdout.err, "");
        EXPECT_EQ(toStdout.out, expected);

        std::vector<std::string> toFileArgs = args;
        toFileArgs.push_back("--output");
        toFileArgs.push_back((dir.Path() / "tool.xls").string());
        const Result toFile = RunQzcalc(toFileArgs, "C", dir.Path());
        EXPECT_EQ(toFile.status, 0);
        EXPECT_EQ(toFile.out, "");
        EXPECT_EQ(ReadAll(dir.Path() / "tool.xls"), expected);
    }
}

TEST(QzcalcDistribution, TwentyProcessesOnOnePathLeaveOneCompleteOutput) {
    TempDir dir;
    const fs::path path = dir.Path() / "out.xls";
    WriteAll(path, kOld);
    std::vector<std::vector<std::string>> argsOf;
    std::vector<std::string> outputs;
    for (int step = 3; step < 23; ++step) {
        argsOf.push_back({"distribution", "--step", std::to_string(step), "--max", "100"});
        outputs.push_back(RunQzcalc(argsOf.back(), "C", dir.Path()).out);
        argsOf.back().insert(argsOf.back().end(), {"--output", path.string()});
    }
    // All wait at one gate, so that they write at the same time.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (auto& args : argsOf) {
        std::vector<char*> argv{const_cast<char*>(QZCALC_PATH)};
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(gate[1]);
            char byte;
            (void)!read(gate[0], &byte, 1);
            const int null = open("/dev/null", O_RDWR);
            if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) {
                _exit(127);
            }
            char locale[] = "LC_ALL=C";
            char* envp[] = {locale, nullptr};
            execve(argv[0], argv.data(), envp);
            _exit(127);
        }
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string result = ReadAll(path);
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), result), outputs.end())
        << "the file is no process's output:\n"
        << result.substr(0, 400);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "something left beside the file";
}

TEST(QzcalcDistribution, StepGivesTheSameBytesAsItsDice) {
    TempDir dir;
    for (int step = 3; step <= 50; ++step) {
        const Result byStep = RunQzcalc(
            {"distribution", "--step", std::to_string(step), "--max", "30"}, "C", dir.Path());
        const Result byDice =
            RunQzcalc({"distribution", "--dice", DiceArgument(PoolForStep(step)), "--max", "30"},
                      "C", dir.Path());
        EXPECT_EQ(byStep.status, 0);
        EXPECT_EQ(byStep.out, byDice.out) << "step " << step;
    }
}

TEST(QzcalcDistribution, HexGivesTheStoredDoublesExactly) {
    TempDir dir;
    const Result result =
        RunQzcalc({"distribution", "--step", "50", "--max", "100", "--hex"}, "C", dir.Path());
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

TEST(QzcalcSingle, HexIsTheExtendedValueOfTheCommand) {
    TempDir dir;
    for (const auto& [step, threshold] :
         std::vector<std::pair<int, int>>{{10, 10}, {4, 29}, {50, 60}, {30, 200}}) {
        const Result result = RunQzcalc({"single", "--step", std::to_string(step), "--threshold",
                                         std::to_string(threshold), "--hex"},
                                        "C", dir.Path());
        ASSERT_EQ(result.status, 0);
        PoolExceedance pool(CumulativeFromPool(PoolForStep(step)));
        const Extended p = pool.ExceedProbability(1, threshold);
        EXPECT_EQ(result.out, HexLiteral(p) + "\n");
        EXPECT_EQ(std::strtold(result.out.c_str(), nullptr), p);
    }
}

TEST(QzcalcTableCommand, RowsAreTheDistributionsOfEveryStep) {
    TempDir dir;
    const Result result =
        RunQzcalc({"table", "--max", "40", "--decimal-separator", ","}, "C", dir.Path());
    ASSERT_EQ(result.status, 0);
    std::string expected = "TS";
    for (int k = 0; k <= 40; ++k) {
        expected += '\t';
        expected += std::to_string(k);
    }
    expected += "\r\n";
    for (int step = 3; step <= 50; ++step) {
        PoolExceedance pool(CumulativeFromPool(PoolForStep(step)));
        std::vector<double> table(41);
        pool.FillDistribution(table, 40);
        expected += std::to_string(step);
        for (const double entry : table) {
            expected += '\t';
            expected += ProbabilityText(WidenToExtended(entry), ',');
        }
        expected += "\r\n";
    }
    EXPECT_EQ(result.out, expected);
}

TEST(QzcalcOptions, HelpNamesEveryOptionAndTheSeparatorRule) {
    const std::string usage = cli::UsageText();
    for (const char* option : {"--step N", "--dice A,B,C,D,E,F", "--threshold S", "--max N",
                               "--output FILE", "--hex", "--decimal-separator C", "--help"}) {
        EXPECT_NE(usage.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    }
    EXPECT_NE(usage.find("other than a digit, '+', '-', 'e'"), std::string::npos);
    EXPECT_NE(usage.find("given once"), std::string::npos);
}

TEST(QzcalcOptions, ParsesIntoThePlainStruct) {
    const std::vector<std::string> args{
        "distribution", "--dice", "1,2,3,4,5,6",         "--max", "100", "--output",
        "x.xls",        "--hex",  "--decimal-separator", ";"};
    const cli::Options options = cli::ParseOptions(args);
    EXPECT_EQ(options.command, cli::Command::Distribution);
    EXPECT_EQ(options.pool, (DicePool{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(options.maximum, 100);
    EXPECT_EQ(options.output, "x.xls");
    EXPECT_TRUE(options.hex);
    EXPECT_EQ(options.separator, ';');

    const std::vector<std::string> step{"single", "--threshold", "0", "--step", "50"};
    const cli::Options single = cli::ParseOptions(step);
    EXPECT_EQ(single.command, cli::Command::Single);
    EXPECT_EQ(single.pool, PoolForStep(50));
    EXPECT_EQ(single.threshold, 0);
    EXPECT_FALSE(single.separator.has_value());
    EXPECT_FALSE(single.hex);
}

} // namespace
} // namespace qz

// qzcalc as a program: its exit status, its standard streams, the locale of its
// environment, a real file, and many processes writing one file.
#include "probability/dice.h"

#include "tests/support/child.h"
#include "tests/support/distribution_bytes.h"
#include "tests/support/files.h"
#include "tests/support/qzcalc_run.h"
#include "tests/support/together.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <locale.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::kOneW4MaxFive;
using testing_support::ReadAll;
using testing_support::RunQzcalc;
using testing_support::RunTogether;
using testing_support::TempDir;
using testing_support::WriteAll;
using Result = testing_support::ToolResult;

// Asks the C library for the numeric part of the named locale. Null means it is not installed;
// otherwise the handle is freed at once, since only its existence matters.
bool LocaleAvailable(const std::string& name) {
    locale_t locale = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return false;
    }
    freelocale(locale);
    return true;
}

// An existing content, so a test can tell whether the file was replaced, left alone or removed.
const std::string kOld = "old content, longer than nothing\r\n";

// Help is a success: it goes to standard output with status 0 and writes nothing on standard
// error.
TEST(QzcalcProcess, HelpGoesToStandardOutputWithStatusZero) {
    TempDir dir;
    const Result result = RunQzcalc({"distribution", "--help"}, "C", dir.Path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--max N"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

// A step of 51 is one above the range 3 to 50, so the run ends with status 2 and one line naming
// the option, the range and the value.
TEST(QzcalcProcess, BadArgumentGivesOneLineOnStandardErrorAndStatusTwo) {
    TempDir dir;
    const Result result =
        RunQzcalc({"single", "--step", "51", "--threshold", "1"}, "C", dir.Path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "qzcalc: --step: expects a whole number from 3 to 50, got '51'\n");
}

// Without --decimal-separator, the separator comes from LC_NUMERIC of the environment: a point
// under C, a comma under the German locale. An explicit option overrides the locale. The C check
// runs before the skip, so it is tested even where the German locale is missing.
TEST(QzcalcProcess, SeparatorOfTheLocale) {
    TempDir dir;
    const std::vector<std::string> args{"single", "--step", "10", "--threshold", "10"};
    EXPECT_EQ(RunQzcalc(args, "C", dir.Path()).out, "P(X>10)=0.4\n");
    if (!LocaleAvailable("de_DE.UTF-8")) {
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (scripts/install-locales.sh)";
    }
    EXPECT_EQ(RunQzcalc(args, "de_DE.UTF-8", dir.Path()).out, "P(X>10)=0,4\n");
    std::vector<std::string> point = args;
    point.insert(point.end(), {"--decimal-separator", "."});
    EXPECT_EQ(RunQzcalc(point, "de_DE.UTF-8", dir.Path()).out, "P(X>10)=0.4\n");
}

// The run must write the exact export over the longer old file, print nothing, and leave exactly
// one entry in the folder, so no temporary file may remain beside the target.
TEST(QzcalcProcess, WritesARealFileAndNothingElse) {
    TempDir dir;
    const fs::path file = dir / "out.xls";
    WriteAll(file, kOld);
    const Result result = RunQzcalc({"distribution", "--step", "3", "--max", "5", "--output",
                                     file.string(), "--decimal-separator", ","},
                                    "C", dir.Path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadAll(file), kOneW4MaxFive);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

// A target too large to hold in memory for a write in place (a hard-linked 8 GiB file)
// under a memory limit: one line and status 1, the file untouched; and a file-size limit
// below the old content or the export is an error, not a kill (oldSize 0: no file).
struct LimitCase {
    // Used as the test's name.
    const char* name;
    // RLIMIT_AS or RLIMIT_FSIZE, the limit set in the child.
    int resource;
    // Used as both the soft and the hard limit.
    rlim_t limit;
    // Size the existing file is extended to before the run; 0 creates no file.
    off_t oldSize;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class QzcalcUnderALimit : public ::testing::TestWithParam<LimitCase> {};

// Each case must end with status 1 and one line on standard error. The existing file keeps its
// size, and no file appears where there was none.
TEST_P(QzcalcUnderALimit, RefusesWithOneLineAndKeepsTheFile) {
    const LimitCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    if (c.resource == RLIMIT_AS) {
        GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a memory limit";
    }
#endif
    TempDir dir;
    const fs::path file = dir / "out.xls";
    if (c.oldSize > 0) {
        WriteAll(file, "");
        ASSERT_EQ(truncate(file.c_str(), c.oldSize), 0); // sparse: no room taken
        fs::create_hard_link(file, dir / "second.xls");
    }
    // The second lambda sets the limit inside the child only, so this test process keeps its own
    // limits. The first lambda's status and message come back as one string. An empty result fails
    // the test before that string is compared.
    const auto result = testing_support::RunInChild(
        [&] {
            const Result run =
                RunQzcalc({"table", "--max", "100", "--output", file.string()}, "C", dir.Path());
            return std::to_string(run.status) + " " + run.err;
        },
        [&] {
            const rlimit limit{c.limit, c.limit};
            return setrlimit(c.resource, &limit) == 0;
        });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "1 qzcalc: E/A-Fehler 27\n");
    // With an old file, only its size is checked: the sparse file has no content to compare.
    if (c.oldSize > 0) {
        EXPECT_EQ(fs::file_size(file), static_cast<std::uintmax_t>(c.oldSize));
    } else {
        EXPECT_FALSE(fs::exists(file));
    }
}

// A 2 GiB memory limit against an 8 GiB file, a 1024-byte file-size limit against a 20000-byte old
// file, and the same file-size limit with no old file.
INSTANTIATE_TEST_SUITE_P(
    Limits, QzcalcUnderALimit,
    ::testing::Values(LimitCase{"EightGibibytesUnderTwoOfMemory", RLIMIT_AS, rlim_t{2} << 30,
                                off_t{8} << 30},
                      LimitCase{"FileSizeBelowTheOldContent", RLIMIT_FSIZE, 1024, 20000},
                      LimitCase{"FileSizeBelowANewExport", RLIMIT_FSIZE, 1024, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// "-" as the output name means standard output. No file of that name may appear in the folder.
TEST(QzcalcProcess, DashWritesToStandardOutput) {
    TempDir dir;
    const Result result = RunQzcalc(
        {"distribution", "--step", "3", "--max", "5", "--output", "-", "--decimal-separator", ","},
        "C", dir.Path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kOneW4MaxFive);
    EXPECT_FALSE(fs::exists(dir / "-"));
}

// /dev/full as standard output makes the write fail. Both commands then end with status 1 and the
// same message that an output failing with ENOSPC gives in qzcalc_test.
TEST(QzcalcProcess, FullStandardOutputGivesTheGermanMessageAndStatusOne) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"single", "--step", "10", "--threshold", "10"},
          std::vector<std::string>{"distribution", "--step", "3", "--max", "5"}}) {
        const Result result = RunQzcalc(args, "C", dir.Path(), "/dev/full");
        EXPECT_EQ(result.status, 1) << args.front();
        EXPECT_EQ(result.err, "qzcalc: E/A-Fehler 28\n");
    }
}

// Each of the twenty steps first runs alone to standard output, giving the bytes a complete export
// must have. Then all twenty write one path at once. The file must equal exactly one of those
// outputs, never a mix or a cut, and must be the only entry in the folder.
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
    // All start at one moment, so that they write at the same time.
    std::vector<std::vector<char*>> argvOf;
    for (auto& args : argsOf) {
        // The argv arrays point into the strings of argsOf, which must stay alive and unchanged
        // until every process has started.
        std::vector<char*> argv{const_cast<char*>(QZCALC_PATH)};
        for (auto& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        argvOf.push_back(argv);
    }
    // In each child, standard output and error go to /dev/null, and the program runs with only
    // LC_ALL=C in its environment. Status 127 marks a child that could not redirect or start the
    // program.
    const std::vector<int> codes = RunTogether(static_cast<int>(argvOf.size()), [&](int process) {
        std::vector<char*>& argv = argvOf[static_cast<std::size_t>(process)];
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) {
            return 127;
        }
        char locale[] = "LC_ALL=C";
        char* envp[] = {locale, nullptr};
        execve(argv[0], argv.data(), envp);
        return 127;
    });
    EXPECT_EQ(codes, std::vector<int>(argvOf.size(), 0)) << "every process ends with status 0";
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

} // namespace
} // namespace qz

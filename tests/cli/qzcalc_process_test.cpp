// qzcalc as a program: its exit status, its standard streams, the locale of its
// environment, a real file, and many processes writing one file.
#include "probability/dice.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <locale.h>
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
    argv.reserve(argvStrings.size() + 1);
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

const std::string kOld = "old content, longer than nothing\r\n";
const std::string kOneW4MaxFive = "W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                  "1\t0\t0\t0\t0\t0\t\r\n"
                                  "k:\tP(X>k):\r\n"
                                  "0\t1\r\n"
                                  "1\t0,75\r\n"
                                  "2\t0,5\r\n"
                                  "3\t0,25\r\n"
                                  "4\t0,25\r\n"
                                  "5\t0,1875\r\n";

TEST(QzcalcProcess, HelpGoesToStandardOutputWithStatusZero) {
    TempDir dir;
    const Result result = RunQzcalc({"distribution", "--help"}, "C", dir.Path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--max N"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

TEST(QzcalcProcess, BadArgumentGivesOneLineOnStandardErrorAndStatusTwo) {
    TempDir dir;
    const Result result =
        RunQzcalc({"single", "--step", "51", "--threshold", "1"}, "C", dir.Path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "qzcalc: --step: Value 51 not in range 3 to 50\n");
}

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

TEST(QzcalcProcess, DashWritesToStandardOutput) {
    TempDir dir;
    const Result result = RunQzcalc(
        {"distribution", "--step", "3", "--max", "5", "--output", "-", "--decimal-separator", ","},
        "C", dir.Path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kOneW4MaxFive);
    EXPECT_FALSE(fs::exists(dir / "-"));
}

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

} // namespace
} // namespace qz

// Writers over a file with a second name (written in place) killed at random moments. An
// export's size (less than a page) is one write, which a kill cannot split: each outcome is
// the old content or the whole new one; over a longer old content the file is emptied
// first, so a kill between the two leaves it empty. A write of several pages can be cut
// between pages (the system checks for a kill before each), but no outcome ever holds a
// NUL byte.
// Labelled long: a few hundred writers, bounded in time.
#include "tests/support/files.h"
#include "tests/support/writer_content.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::TempDir;
using testing_support::WriteAll;

// What test_writer writes: 12,000 bytes, or with "small" the first 2,000.
const std::string kNew = testing_support::WriterContent();

const std::string kOld = "OLD\r\n";       // shorter: the new content is one write
const std::string kLongerOld(20000, 'o'); // emptied before the new content is written

pid_t StartWriter(const fs::path& target, bool small) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(QZ_TEST_WRITER, QZ_TEST_WRITER, target.c_str(), small ? "small" : nullptr,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

struct KillCase {
    const char* name;
    bool small;
    const std::string* old;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledWriter : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledWriter, InPlaceLeavesTheOldOrTheNewContentAndNeverANulByte) {
    const bool small = GetParam().small;
    const std::string& before = *GetParam().old;
    const std::string expected = small ? kNew.substr(0, testing_support::kWriterSmallSize) : kNew;
    constexpr int kKills = 300;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    // The writer's whole run, so that the kills spread over all of it.
    std::chrono::microseconds span{};
    {
        TempDir dir;
        const auto start = std::chrono::steady_clock::now();
        for (int run = 0; run < 10; ++run) {
            const pid_t writer = StartWriter(dir / "t.xls", small);
            ASSERT_GT(writer, 0);
            int status = 0;
            waitpid(writer, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        span = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start) /
               10;
    }
    std::mt19937 random(20261217);
    std::uniform_int_distribution<long> delay(0, span.count());
    int old = 0;
    int fresh = 0;
    int other = 0;
    int withNul = 0;
    int emptied = 0;
    int runs = 0;
    for (; runs < kKills && std::chrono::steady_clock::now() < deadline; ++runs) {
        TempDir dir;
        const fs::path path = dir / "table.xls";
        WriteAll(path, before);
        ASSERT_EQ(link(path.c_str(), (dir / "copy.xls").c_str()), 0);
        const pid_t writer = StartWriter(path, small);
        ASSERT_GT(writer, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        const std::string content = ReadAll(path);
        old += content == before;
        fresh += content == expected;
        other += content != before && content != expected;
        emptied += content.empty();
        withNul += content.find('\0') != std::string::npos;
        EXPECT_EQ(ReadAll(dir / "copy.xls"), content);
    }
    std::printf("%d kills over %lld us: old %d, new %d, other %d (empty %d), with a NUL byte "
                "%d\n",
                runs, static_cast<long long>(span.count()), old, fresh, other, emptied, withNul);
    EXPECT_GE(runs, 100) << "too few kills within the time bound";
    if (small) {
        EXPECT_EQ(other, emptied) << "a mixture of one write";
        if (before.size() < expected.size()) {
            EXPECT_EQ(other, 0);
        }
    }
    EXPECT_EQ(withNul, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, KilledWriter,
                         ::testing::Values(KillCase{"ExportOfOneWrite", true, &kOld},
                                           KillCase{"ShorterExportOfOneWrite", true, &kLongerOld},
                                           KillCase{"SeveralPages", false, &kOld}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qz::platform

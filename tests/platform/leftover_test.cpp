// Leftovers of killed writers on disk: the next export of a file removes only the hidden
// copies that a writer of this system made for that file and that are surely no longer
// written, the user's own; every look-alike stays.
#include "platform/file_output.h"

#include "tests/support/child.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteAll;

std::string BootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
    return id;
}

// This process's start in clock ticks since the boot (field 22 of /proc/self/stat).
std::string OwnStart() {
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int i = 0; i < 20 && fields >> field; ++i) {
    }
    return field;
}

struct LeftoverCase {
    const char* name;
    const char* file; // {pid} this process, {boot} this boot's id, {start} this process's start
    bool removed;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Filled(std::string text) {
    const std::string values[][2] = {
        {"{pid}", std::to_string(getpid())}, {"{boot}", BootId()}, {"{start}", OwnStart()}};
    for (const auto& [key, value] : values) {
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

class LeftoverName : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverName, IsRemovedOnlyWhenAllOfItIsAGoneWritersCopyOfTheFile) {
#if QZ_POSIX_FALLBACK
    GTEST_SKIP() << "the POSIX calls alone tell writers by their process IDs";
#endif
    TempDir dir;
    const std::string file = Filled(GetParam().file);
    WriteAll(dir / file, "someone's");
    WriteFile((dir / "table.xls").string(), [](ByteOutput& out) { out.Write("new\r\n"); });
    EXPECT_EQ(!fs::exists(dir / file), GetParam().removed) << file;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LeftoverName,
    ::testing::Values(
        LeftoverCase{"OfAProcessThatCannotRun", ".~qz.table.xls.2147483647-{boot}x1.a1B2c3.tmp",
                     true},
        LeftoverCase{"OfAnEarlierBoot",
                     ".~qz.table.xls.{pid}-0123456789abcdef0123456789abcdefx1.a1B2c3.tmp", true},
        LeftoverCase{"OfThisNumberStartedAnotherTime", ".~qz.table.xls.{pid}-{boot}x1.a1B2c3.tmp",
                     true},
        LeftoverCase{"OfThisRunningWriter", ".~qz.table.xls.{pid}-{boot}x{start}.a1B2c3.tmp",
                     false},
        LeftoverCase{"OfAnotherFile", ".~qz.other.xls.2147483647-{boot}x1.a1B2c3.tmp", false},
        LeftoverCase{"OfTheEarlierForm", ".table.xls.2147483647-0x0.abcdef.tmp", false},
        LeftoverCase{"BootInCapitals",
                     ".~qz.table.xls.2147483647-0123456789ABCDEF0123456789ABCDEFx1.a1B2c3.tmp",
                     false},
        LeftoverCase{"ShortBoot", ".~qz.table.xls.2147483647-01234567x1.a1B2c3.tmp", false},
        LeftoverCase{"DatedBackup", ".db.20240105-1200.bak.tmp", false},
        LeftoverCase{"MonthlyNotes", ".2024-05.notes.tmp", false},
        LeftoverCase{"ReportVersion", ".report.31337-final.v2.tmp", false},
        LeftoverCase{"Plain", ".plain.tmp", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Another user's file or a link of a gone writer's name is no copy of this user's.
TEST(LeftoverName, OfAnotherUserOrALinkIsKept) {
#if QZ_POSIX_FALLBACK
    GTEST_SKIP() << "the POSIX calls alone tell writers by their process IDs";
#endif
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a file another owner";
    }
    TempDir dir;
    const std::string others = Filled(".~qz.table.xls.2147483647-{boot}x1.a1B2c3.tmp");
    const std::string link = Filled(".~qz.table.xls.2147483647-{boot}x2.a1B2c3.tmp");
    WriteAll(dir / others, "nobody's");
    ASSERT_EQ(chown((dir / others).c_str(), testing_support::kNobody, testing_support::kNobody), 0);
    fs::create_symlink("table.xls", dir / link);
    WriteFile((dir / "table.xls").string(), [](ByteOutput& out) { out.Write("new\r\n"); });
    EXPECT_TRUE(fs::exists(dir / others));
    EXPECT_TRUE(fs::is_symlink(dir / link));
}

} // namespace
} // namespace qz::platform

// The in-place write's order over a file in memory: what a reader could see after each step,
// and what is left when any one step fails, whole or after part of its bytes; and the
// temporary names with the look-alikes that a clean-up must keep.
#include "platform/write_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz::platform {
namespace {

// A file in memory. Growing it pads with NUL bytes, as a system would; each step may be the
// one that fails.
class MemoryFile final : public InPlaceFile {
public:
    // reserves is what every Reserve call reports; the content changes only through Put and
    // SetLength.
    MemoryFile(std::string content, bool reserves)
        : content_(std::move(content)), reserves_(reserves) {}

    // Steps are counted from 0, only in Reserve, WriteAt, SetLength and Close; the default -1
    // never matches, so nothing fails unless a test asks.
    void FailAtStep(int step) { failAt_ = step; }
    // The failing step, a write, takes half of its bytes first.
    void WriteHalfBeforeFailing() { half_ = true; }
    // Beyond this length CheckLength refuses, as a file-size limit does.
    void SetLengthLimit(std::uint64_t limit) { limit_ = limit; }
    void RefuseEveryWrite() { refusesWrites_ = true; }
    // After a whole run this is the number of counted calls, which the failure tests use to try
    // every step once.
    int Steps() const { return steps_; }
    const std::string& Content() const { return content_; }
    // One snapshot after each change of the content: the states a reader could see between steps.
    const std::vector<std::string>& Seen() const { return seen_; }
    // A cut to a length inside the content, which the system can show as zeros to a reader.
    bool CutInside() const { return cutInside_; }

    void Lock() override {}
    std::uint64_t Size() override { return content_.size(); }
    // Counts no step, so a refusal here comes before anything has been touched.
    void CheckLength(std::uint64_t length) override {
        if (length > limit_) {
            throw InOutError(FailureKind::Other, 27);
        }
    }
    // Returns at most size bytes; the optional is never empty here.
    std::optional<std::string> Read(std::uint64_t size) override {
        return content_.substr(0, size);
    }
    bool Reserve(std::uint64_t) override {
        Step();
        return reserves_;
    }
    // steps_ is compared before Step raises it, so the half lands on exactly the call that Step
    // then fails; an 11-byte write puts its first 5 bytes first. A refused write still counts its
    // step.
    void WriteAt(std::string_view bytes, std::uint64_t offset) override {
        if (half_ && steps_ == failAt_) {
            Put(bytes.substr(0, bytes.size() / 2), offset);
        }
        Step();
        if (refusesWrites_) {
            throw InOutError(FailureKind::Other, 5);
        }
        Put(bytes, offset);
    }
    void SetLength(std::uint64_t length) override {
        Step();
        // Only a cut to a nonzero length below the current size is recorded, such as 9002 bytes
        // down to 5; emptying the file or growing it is not.
        cutInside_ = cutInside_ || (length > 0 && length < content_.size());
        content_.resize(length, '\0');
        seen_.push_back(content_);
    }
    void Close() override { Step(); }

private:
    // Writing past the end pads the gap with NUL, so a write at an offset beyond the content shows
    // up as a NUL in Seen.
    void Put(std::string_view bytes, std::uint64_t offset) {
        if (content_.size() < offset + bytes.size()) {
            content_.resize(offset + bytes.size(), '\0');
        }
        content_.replace(offset, bytes.size(), bytes);
        seen_.push_back(content_);
    }

    void Step() {
        // Post-increment makes the first counted call step 0, and a step counts even when it
        // throws.
        if (steps_++ == failAt_) {
            throw InOutError(FailureKind::Other, 5);
        }
    }

    std::string content_;
    bool reserves_;
    bool refusesWrites_ = false;
    bool half_ = false;
    // Defaults to the real limit, so CheckLength refuses only after SetLengthLimit lowers it.
    std::uint64_t limit_ = kMaxInPlaceSize;
    int failAt_ = -1;
    int steps_ = 0;
    bool cutInside_ = false;
    std::vector<std::string> seen_;
};

struct OverCase {
    const char* name;
    std::string old;
    std::string bytes;
    bool reserves;
};

// Lets gtest print a case by its name rather than its contents, which for kLong run to 9002 bytes.
void PrintTo(const OverCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kShort = "new\r\n";
// kShort is 5 bytes and kLong 9002, so the cases both grow and shrink the file.
const std::string kLong = std::string(9000, 'o') + "\r\n";

class WriteOverTest : public ::testing::TestWithParam<OverCase> {};

TEST_P(WriteOverTest, EndsWithTheNewContentAndNeverShowsAByteOfNeither) {
    const OverCase& c = GetParam();
    MemoryFile file(c.old, c.reserves);
    WriteOver(file, c.bytes);
    EXPECT_EQ(file.Content(), c.bytes);
    EXPECT_FALSE(file.CutInside()) << "a cut inside the content";
    // A NUL in any snapshot means the file was grown, by SetLength or by a write past its end,
    // before its bytes arrived.
    for (const std::string& seen : file.Seen()) {
        EXPECT_EQ(seen.find('\0'), std::string::npos) << "a state padded with NUL bytes";
    }
}

TEST_P(WriteOverTest, AnyFailedStepLeavesTheOldContent) {
    const OverCase& c = GetParam();
    MemoryFile whole(c.old, c.reserves);
    // A clean run comes first, only to learn how many counted steps WriteOver takes for this case;
    // each step then fails on its own fresh file.
    WriteOver(whole, c.bytes);
    for (int step = 0; step < whole.Steps(); ++step) {
        MemoryFile file(c.old, c.reserves);
        file.FailAtStep(step);
        EXPECT_THROW(WriteOver(file, c.bytes), InOutError) << "step " << step;
        // Compared after the throw, so any change made before the failing step must not remain.
        EXPECT_EQ(file.Content(), c.old) << "step " << step;
    }
}

TEST_P(WriteOverTest, AWriteThatTakesPartOfItsBytesAndFailsLeavesTheOldContent) {
    const OverCase& c = GetParam();
    MemoryFile whole(c.old, c.reserves);
    WriteOver(whole, c.bytes);
    for (int step = 0; step < whole.Steps(); ++step) {
        MemoryFile file(c.old, c.reserves);
        file.FailAtStep(step);
        // The failing call, if it is a write, first puts half its bytes in place, as a short write
        // would.
        file.WriteHalfBeforeFailing();
        EXPECT_THROW(WriteOver(file, c.bytes), InOutError) << "step " << step;
        EXPECT_EQ(file.Content(), c.old) << "step " << step;
    }
}

TEST_P(WriteOverTest, ALengthLimitBelowEitherContentChangesNothing) {
    const OverCase& c = GetParam();
    // For example, in Grows max(5, 9002) is 9002, so the limit is 9001, below the new content.
    const std::uint64_t longer = std::max(c.old.size(), c.bytes.size());
    if (longer == 0) {
        GTEST_SKIP() << "nothing to limit";
    }
    MemoryFile file(c.old, c.reserves);
    file.SetLengthLimit(longer - 1);
    EXPECT_THROW(WriteOver(file, c.bytes), InOutError);
    EXPECT_EQ(file.Content(), c.old);
    // Steps() of 0 means the length was checked before Reserve or any write.
    EXPECT_EQ(file.Steps(), 0) << "refused before the first step";
}

TEST_P(WriteOverTest, AFileThatTakesNoWriteKeepsTheOldContent) {
    const OverCase& c = GetParam();
    MemoryFile file(c.old, c.reserves);
    // Every WriteAt throws after counting its step, whichever step it is.
    file.RefuseEveryWrite();
    EXPECT_THROW(WriteOver(file, c.bytes), InOutError);
    EXPECT_EQ(file.Content(), c.old);
}

// Seven cases: growing and shrinking, each with and without a reservation, plus keeping the
// length, emptying, and filling an empty file.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteOverTest,
    ::testing::Values(OverCase{"Grows", kShort, kLong, true},
                      OverCase{"GrowsWithoutReservation", kShort, kLong, false},
                      OverCase{"Shrinks", kLong, kShort, true},
                      OverCase{"ShrinksWithoutReservation", kLong, kShort, false},
                      OverCase{"KeepsItsLength", kShort, "old\r\n", true},
                      OverCase{"Empties", kLong, "", true},
                      OverCase{"FillsAnEmptyFile", "", kShort, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Temporary names: only a name made for this target by a writer of this form is taken for a
// writer's; a user's file that looks alike never is.

const TemporaryOwner kOwner{4242, "0123456789abcdef0123456789abcdefx777"};

TEST(TemporaryName, TellsItsWriterForItsTarget) {
    // The expected name shows the layout: prefix, target, pid and start joined by '-', the unique
    // part, then tmp, with dots between.
    const std::string name = TemporaryName(".~qz.", "table.xls", kOwner, "a1B2c3");
    EXPECT_EQ(name, ".~qz.table.xls.4242-0123456789abcdef0123456789abcdefx777.a1B2c3.tmp");
    // TemporaryOwnerOf reads pid and start back out of the name.
    const auto owner = TemporaryOwnerOf(name, ".~qz.", "table.xls");
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->pid, kOwner.pid);
    EXPECT_EQ(owner->start, kOwner.start);
}

TEST(TemporaryName, KeepsALongTargetsFirstBytesWholeCharacters) {
    // Sixty-three ASCII bytes, then a two-byte UTF-8 character, then 100 more.
    const std::string target = std::string(63, 'n') + "\xc3\xa4" + std::string(100, 'm');
    const std::string name = TemporaryName(".~qz.", target, kOwner, "x");
    // substr(5, 64) skips the 5-byte prefix; the part kept from the target ends after the 63 ASCII
    // bytes rather than splitting the two-byte character, and a dot follows.
    EXPECT_EQ(name.substr(5, 64), std::string(63, 'n') + ".") << "not cut inside the a-umlaut";
    // Parsing must still match the full target against the shortened copy in the name.
    EXPECT_TRUE(TemporaryOwnerOf(name, ".~qz.", target));
}

struct LookAlike {
    const char* name;
    const char* file;
};

void PrintTo(const LookAlike& c, std::ostream* os) {
    *os << c.name;
}

class LookAlikeName : public ::testing::TestWithParam<LookAlike> {};

// The predicate says every owner is gone, so a name can be kept only because it is not taken for a
// writer's.
TEST_P(LookAlikeName, IsNoWritersAndIsKept) {
    const std::string file = GetParam().file;
    EXPECT_FALSE(TemporaryOwnerOf(file, ".~qz.", "table.xls")) << file;
    std::vector<std::string> removed;
    // The first argument lists names by calling each on every one; here the list holds just the
    // look-alike.
    RemoveLeftovers([&](const auto& each) { each(file); }, ".~qz.", "table.xls",
                    [](const TemporaryOwner&) { return true; },
                    [&](const std::string& name) { removed.push_back(name); });
    EXPECT_TRUE(removed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, LookAlikeName,
    ::testing::Values(LookAlike{"DatedBackup", ".db.20240105-1200.bak.tmp"},
                      LookAlike{"MonthlyNotes", ".2024-05.notes.tmp"},
                      LookAlike{"ReportVersion", ".report.31337-final.v2.tmp"},
                      LookAlike{"OldFormOfThisTarget", ".table.xls.4242-abcx1.a1B2c3.tmp"},
                      LookAlike{"AnotherTarget", ".~qz.other.xls.4242-abcx1.a1B2c3.tmp"},
                      LookAlike{"TargetsNameLonger", ".~qz.table.xlsx.4242-abcx1.a1B2c3.tmp"},
                      LookAlike{"NoStart", ".~qz.table.xls.4242.a1B2c3.tmp"},
                      LookAlike{"NoUnique", ".~qz.table.xls.4242-abcx1.tmp"},
                      LookAlike{"PidWithLetters", ".~qz.table.xls.42a-abcx1.a1B2c3.tmp"},
                      LookAlike{"PidWithLeadingZero", ".~qz.table.xls.042-abcx1.a1B2c3.tmp"},
                      LookAlike{"StartWithADot", ".~qz.table.xls.4242-ab.c.a1B2c3.tmp"},
                      LookAlike{"UniqueWithADash", ".~qz.table.xls.4242-abcx1.a1-2c3.tmp"},
                      LookAlike{"OtherEnd", ".~qz.table.xls.4242-abcx1.a1B2c3.temp"},
                      LookAlike{"WithoutThePrefix", "table.xls.4242-abcx1.a1B2c3.tmp"},
                      LookAlike{"TheTargetItself", "table.xls"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveLeftovers, TakesOnlyTheNamesOfWritersThatAreGone) {
    const std::string gone = TemporaryName(".~qz.", "table.xls", {7, "abcx1"}, "q1");
    const std::string running = TemporaryName(".~qz.", "table.xls", {8, "abcx1"}, "q2");
    std::vector<std::string> removed;
    // pid 7 counts as gone and pid 8 as running, while the third name belongs to no writer; only
    // the first is removed.
    RemoveLeftovers(
        [&](const auto& each) {
            for (const std::string& name : {gone, running, std::string(".db.7-abc.x.tmp")}) {
                each(name);
            }
        },
        ".~qz.", "table.xls", [](const TemporaryOwner& owner) { return owner.pid == 7; },
        [&](const std::string& name) { removed.push_back(name); });
    EXPECT_EQ(removed, std::vector<std::string>{gone});
}

} // namespace
} // namespace qz::platform

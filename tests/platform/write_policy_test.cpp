// The in-place write's order over a file in memory: what a reader could see after each step,
// and what is left when any one step fails.
#include "platform/write_policy.h"

#include <gtest/gtest.h>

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
    MemoryFile(std::string content, bool reserves)
        : content_(std::move(content)), reserves_(reserves) {}

    void FailAtStep(int step) { failAt_ = step; }
    void RefuseEveryWrite() { refusesWrites_ = true; }
    int Steps() const { return steps_; }
    const std::string& Content() const { return content_; }
    const std::vector<std::string>& Seen() const { return seen_; }
    // A cut to a length inside the content, which the system can show as zeros to a reader.
    bool CutInside() const { return cutInside_; }

    void Lock() override {}
    std::uint64_t Size() override { return content_.size(); }
    std::optional<std::string> Read(std::uint64_t size) override {
        return content_.substr(0, size);
    }
    bool Reserve(std::uint64_t) override {
        Step();
        return reserves_;
    }
    void WriteAt(std::string_view bytes, std::uint64_t offset) override {
        Step();
        if (refusesWrites_) {
            throw InOutError(FailureKind::Other, 5);
        }
        if (content_.size() < offset + bytes.size()) {
            content_.resize(offset + bytes.size(), '\0');
        }
        content_.replace(offset, bytes.size(), bytes);
        seen_.push_back(content_);
    }
    void SetLength(std::uint64_t length) override {
        Step();
        cutInside_ = cutInside_ || (length > 0 && length < content_.size());
        content_.resize(length, '\0');
        seen_.push_back(content_);
    }
    void Close() override { Step(); }

private:
    void Step() {
        if (steps_++ == failAt_) {
            throw InOutError(FailureKind::Other, 5);
        }
    }

    std::string content_;
    bool reserves_;
    bool refusesWrites_ = false;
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

void PrintTo(const OverCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kShort = "new\r\n";
const std::string kLong = std::string(9000, 'o') + "\r\n";

class WriteOverTest : public ::testing::TestWithParam<OverCase> {};

TEST_P(WriteOverTest, EndsWithTheNewContentAndNeverShowsAByteOfNeither) {
    const OverCase& c = GetParam();
    MemoryFile file(c.old, c.reserves);
    WriteOver(file, c.bytes);
    EXPECT_EQ(file.Content(), c.bytes);
    EXPECT_FALSE(file.CutInside()) << "a cut inside the content";
    for (const std::string& seen : file.Seen()) {
        EXPECT_EQ(seen.find('\0'), std::string::npos) << "a state padded with NUL bytes";
    }
}

TEST_P(WriteOverTest, AnyFailedStepLeavesTheOldContent) {
    const OverCase& c = GetParam();
    MemoryFile whole(c.old, c.reserves);
    WriteOver(whole, c.bytes);
    for (int step = 0; step < whole.Steps(); ++step) {
        MemoryFile file(c.old, c.reserves);
        file.FailAtStep(step);
        EXPECT_THROW(WriteOver(file, c.bytes), InOutError) << "step " << step;
        EXPECT_EQ(file.Content(), c.old) << "step " << step;
    }
}

TEST_P(WriteOverTest, AFileThatTakesNoWriteKeepsTheOldContent) {
    const OverCase& c = GetParam();
    MemoryFile file(c.old, c.reserves);
    file.RefuseEveryWrite();
    EXPECT_THROW(WriteOver(file, c.bytes), InOutError);
    EXPECT_EQ(file.Content(), c.old);
}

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

} // namespace
} // namespace qz::platform

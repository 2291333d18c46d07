// The writer's system calls replaced in-process: each call of a whole export made to fail
// in turn, a write that takes half of its bytes followed by an error, a close that fails
// after releasing its descriptor, interrupted calls. Every failure leaves the old file
// (or none), every interruption the new one, and nothing beside it. Prints the counts.
#include "platform/file_output.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/write_file.h"

#include "tests/support/child.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::RunInChild;
using testing_support::TempDir;
using testing_support::WriteAll;

// One entry per overridden call; Count sizes kCallNames and, when it is passed as the call to
// hinder, it matches no call, which gives a run without faults.
enum class Call {
    OpenAt,
    Close,
    Dup,
    Write,
    PWrite,
    PRead,
    FStat,
    FStatAt,
    ReadLinkAt,
    FTruncate,
    FSync,
    Reserve,
    Flock,
    LinkAt,
    RenameAt,
    UnlinkAt,
    Count
};
// Must stay in the order of Call, because the test indexes it by a call's value; Reserve is
// printed as fallocate.
constexpr std::array<const char*, static_cast<std::size_t>(Call::Count)> kCallNames{
    "openat",     "close",     "dup",   "write",     "pwrite", "pread",  "fstat",    "fstatat",
    "readlinkat", "ftruncate", "fsync", "fallocate", "flock",  "linkat", "renameat", "unlinkat"};

// Each export gets one fault, which strikes only the n-th call of the chosen kind.
enum class Fault {
    None,
    Error,          // the call fails with EIO and does nothing
    HalfThenNoRoom, // a write takes half of its bytes; the write after it fails (ENOSPC)
    Interrupted,    // a call that may be interrupted fails with EINTR three times first
    CloseFails,     // close() releases the descriptor, then reports EIO
};

// The calls that a signal may interrupt (EINTR) on a file or a folder.
const std::set<Call> kInterruptible{Call::OpenAt,  Call::Write,     Call::PWrite, Call::PRead,
                                    Call::Reserve, Call::FTruncate, Call::FSync,  Call::Flock};

// The real calls, one of which (the n-th of its kind) is hindered.
class FaultyCalls final : public SystemCalls {
public:
    // n is one-based: the first call of that kind is number 1.
    FaultyCalls(Call call, int n, Fault fault) : call_(call), n_(n), fault_(fault) {}

    const std::map<Call, int>& Counts() const { return counts_; }
    bool Injected() const { return injected_; }

    int OpenAt(int folder, const char* path, int flags, mode_t mode) override {
        return Hindered(Call::OpenAt,
                        [&] { return SystemCalls::OpenAt(folder, path, flags, mode); });
    }
    // Close bypasses Hindered: only CloseFails and Interrupted act on it, each as a single failure
    // after the descriptor has been released, so no further interruptions are staged; an Error
    // fault aimed at close injects nothing.
    int Close(int fd) override {
        // close() releases the descriptor whatever it reports, EINTR too.
        if (Is(Call::Close) && (fault_ == Fault::CloseFails || fault_ == Fault::Interrupted)) {
            injected_ = true;
            SystemCalls::Close(fd);
            errno = fault_ == Fault::CloseFails ? EIO : EINTR;
            return -1;
        }
        return SystemCalls::Close(fd);
    }
    int Dup(int fd) override {
        return Hindered(Call::Dup, [&] { return SystemCalls::Dup(fd); });
    }
    ssize_t Write(int fd, const void* bytes, std::size_t size) override {
        return Written(Call::Write, size,
                       [&](std::size_t part) { return SystemCalls::Write(fd, bytes, part); });
    }
    // A half pwrite puts the first half at the given offset; the rest is left to the writer's next
    // call.
    ssize_t PWrite(int fd, const void* bytes, std::size_t size, off_t offset) override {
        return Written(Call::PWrite, size, [&](std::size_t part) {
            return SystemCalls::PWrite(fd, bytes, part, offset);
        });
    }
    ssize_t PRead(int fd, void* bytes, std::size_t size, off_t offset) override {
        return Hindered(Call::PRead, [&] { return SystemCalls::PRead(fd, bytes, size, offset); });
    }
    int FStat(int fd, struct stat* status) override {
        return Hindered(Call::FStat, [&] { return SystemCalls::FStat(fd, status); });
    }
    int FStatAt(int folder, const char* path, struct stat* status, int flags) override {
        return Hindered(Call::FStatAt,
                        [&] { return SystemCalls::FStatAt(folder, path, status, flags); });
    }
    ssize_t ReadLinkAt(int folder, const char* path, char* text, std::size_t size) override {
        return Hindered(Call::ReadLinkAt,
                        [&] { return SystemCalls::ReadLinkAt(folder, path, text, size); });
    }
    int FTruncate(int fd, off_t length) override {
        return Hindered(Call::FTruncate, [&] { return SystemCalls::FTruncate(fd, length); });
    }
    int FSync(int fd) override {
        return Hindered(Call::FSync, [&] { return SystemCalls::FSync(fd); });
    }
    int Reserve(int fd, off_t length) override {
        return Hindered(Call::Reserve, [&] { return SystemCalls::Reserve(fd, length); });
    }
    int Flock(int fd, int operation) override {
        return Hindered(Call::Flock, [&] { return SystemCalls::Flock(fd, operation); });
    }
    int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) override {
        return Hindered(Call::LinkAt,
                        [&] { return SystemCalls::LinkAt(fromFolder, from, toFolder, to, flags); });
    }
    int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) override {
        return Hindered(Call::RenameAt,
                        [&] { return SystemCalls::RenameAt(fromFolder, from, toFolder, to); });
    }
    int UnlinkAt(int folder, const char* path, int flags) override {
        return Hindered(Call::UnlinkAt, [&] { return SystemCalls::UnlinkAt(folder, path, flags); });
    }

private:
    // Counts the call; whether it is the one to hinder.
    bool Is(Call call) {
        // Every call is counted, with or without a fault, which is how a clean run learns how many
        // calls of each kind an export makes.
        const int number = ++counts_[call];
        return fault_ != Fault::None && call == call_ && number == n_;
    }

    template <typename Run> auto Hindered(Call call, const Run& run) -> decltype(run()) {
        // Staged interruptions hit the next calls of the hindered kind before they are counted, so
        // those calls do not change the counts.
        if (interruptionsLeft_ > 0 && call == call_) {
            --interruptionsLeft_;
            errno = EINTR;
            return -1;
        }
        if (!Is(call)) {
            return run();
        }
        // These faults belong to close and to writes, and Interrupted belongs only to calls that a
        // signal may interrupt; elsewhere the n-th call runs as usual and nothing counts as
        // injected.
        if (fault_ == Fault::CloseFails || fault_ == Fault::HalfThenNoRoom ||
            (fault_ == Fault::Interrupted && !kInterruptible.contains(call))) {
            return run(); // not a fault of this call
        }
        injected_ = true;
        if (fault_ == Fault::Interrupted) {
            // That makes three EINTR failures in a row, so an export that gives up before its
            // fourth attempt fails the test.
            interruptionsLeft_ = 2; // this one and two more
            errno = EINTR;
        } else {
            errno = EIO;
        }
        return -1;
    }

    template <typename Run> ssize_t Written(Call call, std::size_t size, const Run& run) {
        // The failure after a half write hits whatever write or pwrite comes next, and that call
        // is not counted.
        if (noRoomNext_) {
            noRoomNext_ = false;
            errno = ENOSPC;
            return -1;
        }
        // A write of 5000 bytes puts down and reports only 2500; requiring a size above 1 keeps
        // the half non-zero. Writes of the targeted kind with other numbers are only counted.
        if (fault_ == Fault::HalfThenNoRoom && call == call_ && size > 1) {
            if (Is(call)) {
                injected_ = true;
                noRoomNext_ = true;
                return run(size / 2);
            }
            return run(size);
        }
        // Writes that no half-write fault targets take the common path, so Error and Interrupted
        // reach writes too.
        return Hindered(call, [&] { return run(size); });
    }

    // The kind and one-based number of the call to hinder, and how it is hindered.
    Call call_;
    int n_;
    Fault fault_;
    std::map<Call, int> counts_;
    // Set once a fault has really struck; Export reports it so that the test can prove faults were
    // met.
    bool injected_ = false;
    bool noRoomNext_ = false;
    // EINTR failures still owed to the hindered kind after an Interrupted fault.
    int interruptionsLeft_ = 0;
};

// What is exported: three writes of a few thousand bytes each.
const std::string kNew = [] {
    // Rows are added until the text reaches 15,000 bytes, here 15,010, so Fill writes 5000-byte
    // slices and a last slice of 10 bytes.
    std::string text;
    for (int row = 0; text.size() < 15000; ++row) {
        text += std::to_string(row) + "\t0,1234567890123\r\n";
    }
    return text;
}();

void Fill(ByteOutput& out) {
    for (std::size_t at = 0; at < kNew.size(); at += 5000) {
        // string_view keeps the slices from copying kNew; substr clamps the last slice to what is
        // left.
        out.Write(std::string_view(kNew).substr(at, 5000));
    }
}

// The targets: what the folder holds before the export.
struct Scene {
    const char* name;
    std::string old;  // empty: no file
    bool hardLinked;  // a second name in the folder: written in place
    bool throughLink; // exported through a symbolic link to the file
    NewContent how;
};

// One is shorter and one is longer than kNew, so writes in place are tried both growing and
// shrinking the file.
const std::string kShorter = std::string(900, 's') + "\r\n";
const std::string kLonger = std::string(40000, 'l') + "\r\n";

const std::array kScenes{
    Scene{"Replaced", kShorter, false, false, NewContent::Unnamed},
    Scene{"ReplacedNamed", kLonger, false, false, NewContent::Named},
    Scene{"Created", "", false, false, NewContent::Unnamed},
    Scene{"CreatedNamed", "", false, false, NewContent::Named},
    Scene{"ThroughALink", kShorter, false, true, NewContent::Unnamed},
    Scene{"InPlaceGrowing", kShorter, true, false, NewContent::Unnamed},
    Scene{"InPlaceShrinking", kLonger, true, false, NewContent::Unnamed},
};

// Names only, compared before and after an export to find leftovers.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct Outcome {
    bool failed = false;
    bool injected = false;
    std::string problem; // empty when the outcome is sound
    std::map<Call, int> counts;
};

// One export of the scene with the fault; what it left.
Outcome Export(const Scene& scene, Call call, int n, Fault fault) {
    // Each export gets its own folder, so no leftover of one run affects the next.
    TempDir dir;
    const fs::path file = dir / "table.xls";
    const fs::path second = dir / "second.xls";
    if (!scene.old.empty()) {
        WriteAll(file, scene.old);
    }
    if (scene.hardLinked) {
        fs::create_hard_link(file, second);
    }
    // The link's target is relative, so it keeps pointing at table.xls within the folder.
    const fs::path target = scene.throughLink ? dir / "link.xls" : file;
    if (scene.throughLink) {
        fs::create_symlink("table.xls", target);
    }
    // Taken after setup, so the second name and the link count as expected entries.
    const auto before = Entries(dir.Path());
    FaultyCalls calls(call, n, fault);
    Outcome outcome;
    try {
        // The faulty calls stand in for the real ones for this export only.
        WriteFile(target.string(), Fill, scene.how, calls);
    } catch (const InOutError&) {
        outcome.failed = true;
    }
    // Read before the folder is checked; after a clean run, the counts drive the fault loop.
    outcome.injected = calls.Injected();
    outcome.counts = calls.Counts();
    // Without an old file, the only new entry allowed after a success is the exported file; any
    // other difference, such as a temporary copy left behind, is a problem.
    auto expected = before;
    if (scene.old.empty() && !outcome.failed) {
        expected.insert("table.xls");
    }
    // The checks are ordered, and only the first one that fails is recorded.
    if (Entries(dir.Path()) != expected) {
        outcome.problem = "other files left in the folder";
    } else if (outcome.failed && !scene.old.empty() && ReadAll(file) != scene.old) {
        outcome.problem = "failed, and the old content is not back";
    } else if (!outcome.failed && ReadAll(file) != kNew) {
        outcome.problem = "reported success without the new content";
    } else if (scene.hardLinked && ReadAll(second) != ReadAll(file)) {
        outcome.problem = "the second name shows another content";
    } else if (scene.throughLink && !fs::is_symlink(target)) {
        outcome.problem = "the link is no link any more";
    }
    return outcome;
}

struct FaultCase {
    const char* name;
    Fault fault;
    bool mayFail; // false: the export must succeed (an interruption is no failure)
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemCallFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SystemCallFaults, EachCallInTurnLeavesTheOldFileOrTheNewOne) {
    const FaultCase& c = GetParam();
    int injected = 0;
    int failed = 0;
    for (const Scene& scene : kScenes) {
        // A clean export runs first, through the same wrapper with a call that never matches, to
        // learn how many calls of each kind an export makes.
        const Outcome clean = Export(scene, Call::Count, 0, Fault::None);
        ASSERT_FALSE(clean.failed) << scene.name;
        ASSERT_EQ(clean.problem, "") << scene.name;
        for (const auto& [call, count] : clean.counts) {
            // Each call of each kind is hindered in turn, in a fresh folder each time; with three
            // writes counted, for example, three exports fault the first, second and third write.
            for (int n = 1; n <= count; ++n) {
                const Outcome outcome = Export(scene, call, n, c.fault);
                const std::string where = std::string(scene.name) + ", " +
                                          kCallNames[static_cast<std::size_t>(call)] + " #" +
                                          std::to_string(n);
                EXPECT_EQ(outcome.problem, "") << where;
                // Only Interrupted forbids failure: retries must hide EINTR from the caller.
                if (!c.mayFail) {
                    EXPECT_FALSE(outcome.failed) << where;
                }
                injected += outcome.injected ? 1 : 0;
                failed += outcome.failed ? 1 : 0;
            }
        }
    }
    // Guards against a fault that matched no call, which would leave the loop proving nothing.
    EXPECT_GT(injected, 0);
    std::printf("%s: %d faults injected over %zu targets, %d exports failed, %d succeeded\n",
                c.name, injected, kScenes.size(), failed, injected - failed);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SystemCallFaults,
    ::testing::Values(FaultCase{"EveryCallFailing", Fault::Error, true},
                      FaultCase{"HalfAWriteThenNoRoom", Fault::HalfThenNoRoom, true},
                      FaultCase{"FailingClose", Fault::CloseFails, true},
                      FaultCase{"InterruptedThreeTimes", Fault::Interrupted, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A file-size limit below the content: the export fails, whole or nothing, never a kill.
struct LimitCase {
    const char* name;
    std::string old;
    bool hardLinked;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FileSizeLimit, IsAnErrorThatLeavesTheOldFile) {
    const LimitCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "table.xls";
    if (!c.old.empty()) {
        WriteAll(file, c.old);
    }
    if (c.hardLinked) {
        fs::create_hard_link(file, dir / "second.xls");
    }
    const auto result = RunInChild(
        [&] {
            try {
                WriteFile(file.string(),
                          [](ByteOutput& out) { out.Write(std::string(2137, 'n')); });
            } catch (const InOutError& error) {
                return std::string(error.what());
            }
            return std::string("no error");
        },
        [] {
            // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
            // process.
            std::signal(SIGXFSZ, SIG_IGN); // as the programs do
            // 1024 bytes is below the 2137 that the export writes, so every case meets the limit.
            const rlimit limit{1024, 1024};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        });
    ASSERT_TRUE(result) << "the writer was killed";
    // EFBIG has no kind of its own, so its number appears in the generic message.
    EXPECT_EQ(*result, "E/A-Fehler 27");
    // In the Created case, a failure leaves no file at all.
    EXPECT_EQ(fs::exists(file), !c.old.empty());
    if (!c.old.empty()) {
        EXPECT_EQ(ReadAll(file), c.old);
    }
    if (c.hardLinked) {
        EXPECT_EQ(ReadAll(dir / "second.xls"), c.old);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, FileSizeLimit,
                         ::testing::Values(LimitCase{"InPlaceLonger", std::string(20000, 'o'),
                                                     true},
                                           LimitCase{"InPlaceShorter", std::string(500, 'o'), true},
                                           LimitCase{"Replaced", std::string(20000, 'o'), false},
                                           LimitCase{"Created", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A target too large to be held in memory for a write in place is refused before anything
// is read, also where the process may not take that much memory.
TEST(LargeTarget, InPlaceIsRefusedWithoutRunningOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a memory limit";
#endif
    TempDir dir;
    const fs::path file = dir / "huge.xls";
    // 8 << 30 bytes is 8 GiB, four times the 2 GiB address-space limit set below.
    constexpr off_t kSize = off_t{8} << 30;
    {
        WriteAll(file, "");
        ASSERT_EQ(truncate(file.c_str(), kSize), 0); // sparse: no room taken
    }
    // The second name forces a write in place, the path that holds the old content in memory.
    fs::create_hard_link(file, dir / "second.xls");
    const auto result = RunInChild(
        [&] {
            try {
                WriteFile(file.string(), [](ByteOutput& out) { out.Write("new\r\n"); });
            } catch (const InOutError& error) {
                return std::string(error.what());
            }
            return std::string("no error");
        },
        [] {
            // With 2 GiB of address space, reading the 8 GiB target would fail, so only a refusal
            // before reading ends normally.
            const rlimit limit{rlim_t{2} << 30, rlim_t{2} << 30};
            return setrlimit(RLIMIT_AS, &limit) == 0;
        });
    ASSERT_TRUE(result) << "the writer did not end normally";
    EXPECT_EQ(*result, "E/A-Fehler 27");
    // The target keeps its size: the refusal came before anything was written.
    EXPECT_EQ(fs::file_size(file), static_cast<std::uintmax_t>(kSize));
}

} // namespace
} // namespace qz::platform

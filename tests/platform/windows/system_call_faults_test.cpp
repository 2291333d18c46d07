// The Windows writer's calls replaced in-process: each call of a whole export made to fail
// in turn, a write that takes half of its bytes followed by an error, a failing release of
// a handle. Every failure leaves the old file (or none) and nothing beside it; and the
// long-path form of the paths the writer opens. Runs on Windows and under wine.
#include "platform/file_output.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/write_file.h"

#include <gtest/gtest.h>

#include "platform/windows/windows_api.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <system_error>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

// One value for each WindowsCalls method FaultyCalls overrides; Count gives the number of kinds
// and, passed with Fault::None, targets no call.
enum class Call {
    Create,
    Close,
    Duplicate,
    Write,
    Read,
    Seek,
    SetEnd,
    Flush,
    Size,
    Allocate,
    Replace,
    Move,
    Delete,
    Count
};
// Indexed by Call, so the names must keep the enumerators' order; they label a failing case such
// as "WriteFile #2".
constexpr std::array<const char*, static_cast<std::size_t>(Call::Count)> kCallNames{
    "CreateFileW",     "CloseHandle",
    "DuplicateHandle", "WriteFile",
    "ReadFile",        "SetFilePointerEx",
    "SetEndOfFile",    "FlushFileBuffers",
    "GetFileSizeEx",   "SetFileInformationByHandle",
    "ReplaceFileW",    "MoveFileExW",
    "DeleteFileW"};

enum class Fault {
    None,
    Error,          // the call fails with ERROR_IO_DEVICE and does nothing
    HalfThenNoRoom, // a write takes half of its bytes; the write after it: ERROR_DISK_FULL
    CloseFails,     // the handle is released, then the release reports ERROR_IO_DEVICE
};

// Each override counts its call, then either fails it as the fault asks or passes it on to the
// base WindowsCalls; the counts of a clean run tell the test how many calls of each kind there are
// to fail.
class FaultyCalls final : public WindowsCalls {
public:
    FaultyCalls(Call call, int n, Fault fault) : call_(call), n_(n), fault_(fault) {}

    const std::map<Call, int>& Counts() const { return counts_; }
    bool Injected() const { return injected_; }

    // A failed Create returns INVALID_HANDLE_VALUE, while a failed Duplicate returns null: each
    // override returns its own call's failure value.
    HANDLE Create(const wchar_t* path, DWORD access, DWORD share, DWORD disposition) override {
        if (Hit(Call::Create)) {
            return INVALID_HANDLE_VALUE;
        }
        return WindowsCalls::Create(path, access, share, disposition);
    }
    // Is runs first, so every Close is counted in every mode; with CloseFails the handle is really
    // released and only the result reports a failure.
    BOOL Close(HANDLE handle) override {
        if (Is(Call::Close) && fault_ == Fault::CloseFails) {
            injected_ = true;
            WindowsCalls::Close(handle);
            SetLastError(ERROR_IO_DEVICE);
            return FALSE;
        }
        return WindowsCalls::Close(handle);
    }
    HANDLE Duplicate(HANDLE handle) override {
        return Hit(Call::Duplicate) ? nullptr : WindowsCalls::Duplicate(handle);
    }
    BOOL Write(HANDLE handle, const void* bytes, DWORD size, DWORD* written) override {
        // The ERROR_DISK_FULL armed by a half write comes before anything else, and this write is
        // not counted.
        if (noRoomNext_) {
            noRoomNext_ = false;
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        // The chosen write passes only size / 2 bytes to the real call (e.g. 2500 of a 5000-byte
        // piece), reports success with that count and arms the next write's failure; in this mode
        // one-byte writes are neither halved nor counted.
        if (fault_ == Fault::HalfThenNoRoom && size > 1 && Is(Call::Write)) {
            injected_ = true;
            noRoomNext_ = true;
            return WindowsCalls::Write(handle, bytes, size / 2, written);
        }
        // In the other modes Hit counts the write and fails it with ERROR_IO_DEVICE when it is the
        // chosen one.
        if (fault_ != Fault::HalfThenNoRoom && Hit(Call::Write)) {
            return FALSE;
        }
        return WindowsCalls::Write(handle, bytes, size, written);
    }
    BOOL Read(HANDLE handle, void* bytes, DWORD size, DWORD* read) override {
        return Hit(Call::Read) ? FALSE : WindowsCalls::Read(handle, bytes, size, read);
    }
    BOOL Seek(HANDLE handle, LONGLONG offset) override {
        return Hit(Call::Seek) ? FALSE : WindowsCalls::Seek(handle, offset);
    }
    BOOL SetEnd(HANDLE handle) override {
        return Hit(Call::SetEnd) ? FALSE : WindowsCalls::SetEnd(handle);
    }
    BOOL Flush(HANDLE handle) override {
        return Hit(Call::Flush) ? FALSE : WindowsCalls::Flush(handle);
    }
    BOOL Size(HANDLE handle, LONGLONG* size) override {
        return Hit(Call::Size) ? FALSE : WindowsCalls::Size(handle, size);
    }
    BOOL Allocate(HANDLE handle, LONGLONG size) override {
        return Hit(Call::Allocate) ? FALSE : WindowsCalls::Allocate(handle, size);
    }
    BOOL Replace(const wchar_t* target, const wchar_t* replacement) override {
        return Hit(Call::Replace) ? FALSE : WindowsCalls::Replace(target, replacement);
    }
    BOOL Move(const wchar_t* from, const wchar_t* to) override {
        return Hit(Call::Move) ? FALSE : WindowsCalls::Move(from, to);
    }
    BOOL Delete(const wchar_t* path) override {
        return Hit(Call::Delete) ? FALSE : WindowsCalls::Delete(path);
    }

private:
    // Every call raises its count, also with Fault::None, so a clean run yields the counts; an n
    // of 0 never matches because counts start at 1.
    bool Is(Call call) {
        const int number = ++counts_[call];
        return fault_ != Fault::None && call == call_ && number == n_;
    }
    // Counts the call; true (with the last error set) when it is to fail.
    bool Hit(Call call) {
        // Only Fault::Error fails here; CloseFails and HalfThenNoRoom act in Close and Write.
        if (!Is(call) || fault_ != Fault::Error) {
            return false;
        }
        injected_ = true;
        SetLastError(ERROR_IO_DEVICE);
        return true;
    }

    Call call_;
    int n_;
    Fault fault_;
    std::map<Call, int> counts_;
    bool injected_ = false;
    bool noRoomNext_ = false;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Rows are added until the text reaches 15000 bytes: rows 0-9 take 19 bytes, 10-99 take 20, later
// ones 21, so the last row is 719 and the text holds 15010 bytes.
const std::string kNew = [] {
    std::string text;
    for (int row = 0; text.size() < 15000; ++row) {
        text += std::to_string(row) + "\t0,1234567890123\r\n";
    }
    return text;
}();

// Four writes of 5000, 5000, 5000 and 10 bytes, so a fault can hit the first, a middle or the
// short last write.
void Fill(ByteOutput& out) {
    for (std::size_t at = 0; at < kNew.size(); at += 5000) {
        out.Write(std::string_view(kNew).substr(at, 5000));
    }
}

// An export's starting point: the old content and whether a second hard link makes the writer work
// in place.
struct Scene {
    const char* name;
    std::string old; // empty: no file
    bool hardLinked;
};

// Replaced and Created write beside the target; InPlaceGrowing goes from 900 to 15010 bytes and
// InPlaceShrinking from 40000, so its tail must be cut.
const std::array kScenes{
    Scene{"Replaced", std::string(900, 's'), false},
    Scene{"Created", "", false},
    Scene{"InPlaceGrowing", std::string(900, 's'), true},
    Scene{"InPlaceShrinking", std::string(40000, 'l'), true},
};

// A set, so the comparison ignores the order in which the directory is read.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(Utf8(entry.path().filename()));
    }
    return names;
}

// An empty problem means the folder ended as it should; counts hold how often each call was made.
struct Outcome {
    bool failed = false;
    bool injected = false;
    std::string problem;
    std::map<Call, int> counts;
};

// Each run gets its own folder, so one run's leftovers cannot affect the next; only InOutError is
// caught, and any other exception ends the test.
Outcome Export(const Scene& scene, Call call, int n, Fault fault) {
    static int counter = 0;
    const fs::path folder =
        fs::temp_directory_path() /
        ("qz_faults_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter));
    fs::create_directories(folder);
    const fs::path file = folder / "table.xls";
    if (!scene.old.empty()) {
        WriteAll(file, scene.old);
    }
    if (scene.hardLinked) {
        fs::create_hard_link(file, folder / "second.xls");
    }
    const auto before = Names(folder);
    FaultyCalls calls(call, n, fault);
    Outcome outcome;
    try {
        WriteFile(Utf8(file), Fill, calls);
    } catch (const InOutError&) {
        outcome.failed = true;
    }
    outcome.injected = calls.Injected();
    outcome.counts = calls.Counts();
    auto expected = before;
    // Expected are the names from before, plus the target only when it was newly created with
    // success; a failed first write must leave nothing.
    if (scene.old.empty() && !outcome.failed) {
        expected.insert("table.xls");
    }
    // The checks run in this order and only the first problem found is kept.
    if (Names(folder) != expected) {
        outcome.problem = "other files left in the folder";
    } else if (outcome.failed && !scene.old.empty() && ReadAll(file) != scene.old) {
        outcome.problem = "failed, and the old content is not back";
    } else if (!outcome.failed && ReadAll(file) != kNew) {
        outcome.problem = "reported success without the new content";
    } else if (scene.hardLinked && ReadAll(folder / "second.xls") != ReadAll(file)) {
        outcome.problem = "the second name shows another content";
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return outcome;
}

struct FaultCase {
    const char* name;
    Fault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsCallFaults : public testing::TestWithParam<FaultCase> {};

// A clean run of each scene counts the calls; then each call of each kind fails in its own export,
// e.g. with four writes, writes #1 to #4 in four runs.
TEST_P(WindowsCallFaults, EachCallInTurnLeavesTheOldFileOrTheNewOne) {
    const FaultCase& c = GetParam();
    int injected = 0;
    int failed = 0;
    for (const Scene& scene : kScenes) {
        const Outcome clean = Export(scene, Call::Count, 0, Fault::None);
        ASSERT_FALSE(clean.failed) << scene.name;
        ASSERT_EQ(clean.problem, "") << scene.name;
        for (const auto& [call, count] : clean.counts) {
            for (int n = 1; n <= count; ++n) {
                const Outcome outcome = Export(scene, call, n, c.fault);
                EXPECT_EQ(outcome.problem, "")
                    << scene.name << ", " << kCallNames[static_cast<std::size_t>(call)] << " #"
                    << n;
                // An export that completes despite its injected fault counts as succeeded in the
                // printed sum.
                injected += outcome.injected ? 1 : 0;
                failed += outcome.failed ? 1 : 0;
            }
        }
    }
    // At least one fault must have been reached, or this parameter tested nothing.
    EXPECT_GT(injected, 0);
    std::printf("%s: %d faults injected over %zu targets, %d exports failed, %d succeeded\n",
                c.name, injected, kScenes.size(), failed, injected - failed);
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowsCallFaults,
                         testing::Values(FaultCase{"EveryCallFailing", Fault::Error},
                                         FaultCase{"HalfAWriteThenNoRoom", Fault::HalfThenNoRoom},
                                         FaultCase{"FailingClose", Fault::CloseFails}),
                         [](const auto& info) { return std::string(info.param.name); });

// The paths the writer opens: the \\?\ form once a path or a temporary name beside it would
// pass MAX_PATH, since wine does not enforce the limit.
struct PathCase {
    const char* name;
    std::wstring full;
    std::wstring opened;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// 3 + 227 = 230 characters of folder, a separator and a 29-character name make 260 characters,
// past MAX_PATH.
const std::wstring kLongFolder = LR"(C:\)" + std::wstring(227, L'f');
const std::wstring kLongName = std::wstring(25, L'n') + L".xls";

class LongPath : public testing::TestWithParam<PathCase> {};

TEST_P(LongPath, TakesThePrefixedFormOnlyBeyondTheLimit) {
    EXPECT_EQ(LongPathForm(GetParam().full, kTemporaryNameExtra), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LongPath,
    testing::Values(PathCase{"Short", LR"(C:\Users\a\table.xls)", LR"(C:\Users\a\table.xls)"},
                    PathCase{"LongestThatFitsWithItsTemporaryName",
                             LR"(C:\)" + std::wstring(205, L'n'),
                             LR"(C:\)" + std::wstring(205, L'n')},
                    PathCase{"OneBeyond", LR"(C:\)" + std::wstring(206, L'n'),
                             LR"(\\?\C:\)" + std::wstring(206, L'n')},
                    PathCase{"LongFolderAndName", kLongFolder + L"\\" + kLongName,
                             LR"(\\?\)" + kLongFolder + L"\\" + kLongName},
                    PathCase{"OnAShare", LR"(\\server\share\)" + std::wstring(250, L'n'),
                             LR"(\\?\UNC\server\share\)" + std::wstring(250, L'n')},
                    PathCase{"AlreadyPrefixed", LR"(\\?\C:\)" + std::wstring(300, L'n'),
                             LR"(\\?\C:\)" + std::wstring(300, L'n')},
                    PathCase{"ADevice", LR"(\\.\NUL)", LR"(\\.\NUL)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two nested folders of 120 characters put the path past 259 characters whatever the temporary
// folder's length; the first round creates the file and the second replaces it.
TEST(LongPath, AFileBeyondTheLimitIsWrittenAndReplaced) {
    const fs::path folder = fs::temp_directory_path() /
                            ("qz_long_" + std::to_string(GetCurrentProcessId())) /
                            std::string(120, 'f') / std::string(120, 'g');
    std::error_code error;
    fs::create_directories(LR"(\\?\)" + folder.wstring(), error);
    ASSERT_FALSE(error) << error.message();
    const std::string path = Utf8(folder / (std::string(40, 'n') + ".xls"));
    ASSERT_GT(path.size(), 259u);
    for (int round = 0; round < 2; ++round) {
        WriteFile(path, [](ByteOutput& out) { out.Write("lang\r\n"); });
    }
    std::ifstream in(fs::path(LR"(\\?\)" + fs::u8path(path).wstring()), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "lang\r\n");
    fs::remove_all(LR"(\\?\)" + (fs::temp_directory_path() /
                                 ("qz_long_" + std::to_string(GetCurrentProcessId())))
                                    .wstring(),
                   error);
}

} // namespace
} // namespace qz::platform

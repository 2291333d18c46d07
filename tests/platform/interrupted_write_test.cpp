// A writer stopped by a signal at each step of the write, and refusals of single system
// calls, injected with strace into a separate writer process (test_writer): nothing is
// left beside the file, and the file is the old one or the new one.
#include "platform/file_output.h"

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/writer_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::kNobody;
using testing_support::ReadAll;
using testing_support::TempDir;
using testing_support::WriteAll;

const std::string kOld(12000, 'o');

// What test_writer writes.
const std::string kNew = testing_support::WriterContent();

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct stat StatusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

// Whether strace is there and may trace (kernel.yama.ptrace_scope may forbid it).
bool HaveStrace() {
    return std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

// How many close() calls the writer makes before its main() (the loader's), so that an
// injection can start at the first of its own.
int ClosesBeforeMain() {
    const std::string command = std::string("strace -f -qq -o /dev/stdout -e trace=close ") +
                                QZ_TEST_WRITER + " -x 2>/dev/null";
    FILE* trace = popen(command.c_str(), "r");
    if (trace == nullptr) {
        return 0;
    }
    int closes = 0;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), trace) != nullptr) {
        closes += std::string_view(line.data()).find("close(") != std::string_view::npos ? 1 : 0;
    }
    pclose(trace);
    return closes;
}

// The writer's ASAN_OPTIONS in a sanitizer build: LeakSanitizer cannot stop a traced process
// to look for leaks, so leak checking is off in it; the caller's options stay.
std::string WriterSanitizerOptions() {
    std::string options = "ASAN_OPTIONS=";
    if (const char* given = std::getenv("ASAN_OPTIONS"); given != nullptr && *given != 0) {
        options += given;
        options += ':';
    }
    return options + "detect_leaks=0";
}

// test_writer under strace with the given options, as a child of the test.
class TracedWriter {
public:
    TracedWriter(const std::vector<std::string>& straceOptions, const fs::path& target,
                 bool named) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        std::vector<std::string> arguments{
            "strace", "-f", "-qq", "-o", "/dev/null", "-E", WriterSanitizerOptions()};
        arguments.insert(arguments.end(), straceOptions.begin(), straceOptions.end());
        std::string writer = QZ_TEST_WRITER;
        if (std::find(straceOptions.begin(), straceOptions.end(), "-u") != straceOptions.end()) {
            // Run as another user: a copy that user can reach, as the build may lie in a
            // folder only its owner may enter (a clone in /root).
            copy_.emplace();
            const fs::path copy = *copy_ / "test_writer";
            fs::copy_file(writer, copy);
            fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
            writer = copy.string();
        }
        arguments.insert(arguments.end(), {writer, target.string()});
        if (named) {
            arguments.emplace_back("named");
        }
        strace_ = fork();
        if (strace_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            argv.reserve(arguments.size() + 1);
            for (auto& argument : arguments) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            execvp("strace", argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(out[0]);
        if (!line.empty()) {
            writer_ = std::stoi(line);
        }
    }
    ~TracedWriter() {
        if (strace_ > 0 && status_ < 0) {
            kill(strace_, SIGKILL);
            waitpid(strace_, nullptr, 0);
        }
    }
    TracedWriter(const TracedWriter&) = delete;
    TracedWriter& operator=(const TracedWriter&) = delete;

    pid_t Writer() const { return writer_; }

    // Whether the writer stays stopped at the entry of the system call number for a while
    // (a delayed one, not one that merely passes).
    bool StoppedIn(long number) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::string wanted = std::to_string(number) + " ";
        std::string seen;
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in("/proc/" + std::to_string(writer_) + "/syscall");
            std::string now;
            std::getline(in, now);
            if (!in) {
                return false; // it has ended
            }
            if (now.starts_with(wanted) && now == seen) {
                return true;
            }
            seen = now.starts_with(wanted) ? now : std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(seen.empty() ? 2 : 100));
        }
        return false;
    }

    // strace's exit status, which is the writer's; 128 + n after signal n.
    int Wait() {
        int status = 0;
        waitpid(strace_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }

private:
    std::optional<TempDir> copy_;
    pid_t strace_ = -1;
    pid_t writer_ = -1;
    int status_ = -1;
};

// Signals at each step.

struct KillCase {
    const char* name;
    bool named;          // the named new file instead of the unnamed one
    const char* syscall; // delayed at its entry
    long number;
    int when; // its n-th call (the writer's first write is its process ID)
    int signal;
    bool replaced; // the step had run when the signal came: the new content is in place
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class StoppedWriter : public ::testing::TestWithParam<KillCase> {};

TEST_P(StoppedWriter, LeavesTheOldFileOrTheNewOneAndNothingElse) {
    const KillCase& c = GetParam();
#if QZ_POSIX_FALLBACK
    if (!c.named) {
        GTEST_SKIP() << "the POSIX calls alone make no unnamed files (O_TMPFILE, /proc)";
    }
#endif
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is missing or may not trace (scripts/install-deps.sh installs it)";
    }
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, kOld);
    const std::string syscall = c.syscall;
    TracedWriter writer(
        {"-e", "trace=" + syscall, "-e",
         "inject=" + syscall + ":delay_enter=1000000:when=" + std::to_string(c.when)},
        path, c.named);
    ASSERT_GT(writer.Writer(), 0) << "strace did not start the writer";
    ASSERT_TRUE(writer.StoppedIn(c.number)) << "never reached " << c.syscall;
    ASSERT_EQ(kill(writer.Writer(), c.signal), 0);
    EXPECT_EQ(writer.Wait(), 128 + c.signal);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"table.xls"});
    EXPECT_EQ(ReadAll(path), c.replaced ? kNew : kOld);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedWriter,
    ::testing::Values(
        KillCase{"KillWhileWriting", false, "write", SYS_write, 3, SIGKILL, false},
        KillCase{"TermWhileWriting", false, "write", SYS_write, 3, SIGTERM, false},
        KillCase{"KillBeforeFlush", false, "fsync", SYS_fsync, 1, SIGKILL, false},
        KillCase{"HangUpBeforeFlush", false, "fsync", SYS_fsync, 1, SIGHUP, false},
        KillCase{"KillBeforeLink", false, "linkat", SYS_linkat, 1, SIGKILL, false},
        KillCase{"InterruptAtLink", false, "linkat", SYS_linkat, 1, SIGINT, false},
        KillCase{"TermAtRename", false, "renameat", SYS_renameat, 1, SIGTERM, true},
        KillCase{"NamedTermWhileWriting", true, "write", SYS_write, 3, SIGTERM, false},
        KillCase{"NamedInterruptBeforeFlush", true, "fsync", SYS_fsync, 1, SIGINT, false},
        KillCase{"NamedHangUpBeforeFlush", true, "fsync", SYS_fsync, 1, SIGHUP, false},
        KillCase{"NamedTermAtRename", true, "renameat", SYS_renameat, 1, SIGTERM, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused step keeps the old file and writes it in place.

enum class Setup { OwnFile, NobodysFile, FileWithAcl, HardLinked };

struct RefusalCase {
    const char* name;
    const char* inject;
    Setup setup;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedStep : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedStep, KeepsTheFileAndWritesItInPlace) {
    const RefusalCase& c = GetParam();
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is missing or may not trace (scripts/install-deps.sh installs it)";
    }
    if (c.setup == Setup::NobodysFile && geteuid() != 0) {
        GTEST_SKIP() << "needs root to write another user's file";
    }
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, kOld);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string acl;
    if (c.setup == Setup::NobodysFile) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    } else if (c.setup == Setup::FileWithAcl) {
        if (std::system(("setfacl -m u:1:rw " + path.string() + " 2>/dev/null").c_str()) != 0) {
            GTEST_SKIP() << "the test folder's file system takes no ACLs (or setfacl is missing)";
        }
    } else if (c.setup == Setup::HardLinked) {
        ASSERT_EQ(link(path.c_str(), (dir / "copy.xls").c_str()), 0);
    }
    const struct stat before = StatusOf(path);
    const std::string syscall = std::string(c.inject).substr(0, std::string(c.inject).find(':'));
    TracedWriter writer({"-e", "trace=" + syscall, "-e", std::string("inject=") + c.inject}, path,
                        false);
    ASSERT_GT(writer.Writer(), 0) << "strace did not start the writer";
    EXPECT_EQ(writer.Wait(), 0);
    EXPECT_EQ(ReadAll(path), kNew);
    const struct stat after = StatusOf(path);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (c.setup == Setup::HardLinked) {
        EXPECT_EQ(ReadAll(dir / "copy.xls"), kNew);
        EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"copy.xls", "table.xls"}));
    } else {
        EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"table.xls"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStep,
    ::testing::Values(RefusalCase{"RefusedMode", "fchmod:error=EPERM", Setup::OwnFile},
                      RefusalCase{"RefusedOwner", "fchown:error=EPERM", Setup::NobodysFile},
                      RefusalCase{"RefusedAcl", "fsetxattr:error=EPERM", Setup::FileWithAcl},
                      // Written tail first instead; the old file is longer, so no tail here.
                      RefusalCase{"NoReservation", "fallocate:error=EOPNOTSUPP",
                                  Setup::HardLinked}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedStep, NoReservationOnAFullDiskStillKeepsTheOldContent) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is missing or may not trace (scripts/install-deps.sh installs it)";
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting the small tmpfs needs root";
    }
    TempDir dir;
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=65536,mode=0755") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const fs::path path = disk / "table.xls";
    WriteAll(path, std::string(1000, 'o'));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    {
        // Fills the disk: the new content's part beyond the old one cannot get a page.
        const int fd = open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
        }
        close(fd);
    }
    // As nobody the folder (root's, 0755) takes no new file: only in place is left.
    TracedWriter writer(
        {"-u", "nobody", "-e", "trace=fallocate", "-e", "inject=fallocate:error=EOPNOTSUPP"}, path,
        false);
    const int status = writer.Writer() > 0 ? writer.Wait() : -1;
    const std::string content = ReadAll(path);
    const auto entries = Entries(disk);
    umount2(disk.c_str(), MNT_DETACH);
    EXPECT_EQ(status, 1) << "E/A-Fehler 28";
    EXPECT_EQ(content, std::string(1000, 'o'));
    EXPECT_EQ(entries, (std::set<std::string>{"filler", "table.xls"}));
}

// A failed write in place gives the old content back: each step after the first changed
// byte refused once (or always), over a file with a second name, which only a write in
// place keeps.

const std::string kShorterOld = "OLD\r\n";              // the new content grows the file
const std::string kLongerOld = std::string(20000, 'o'); // the new content shrinks it

struct FaultCase {
    const char* name;
    std::vector<std::string> injections; // "syscall:what"
    const std::string* old;
    bool reserves = false; // the step exists only where the system reserves room
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedInPlace : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FailedInPlace, LeavesBothNamesWithTheOldContentAndLength) {
    const FaultCase& c = GetParam();
#if QZ_POSIX_FALLBACK
    if (c.reserves) {
        GTEST_SKIP() << "the POSIX calls alone reserve no room (fallocate)";
    }
#endif
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is missing or may not trace (scripts/install-deps.sh installs it)";
    }
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, *c.old);
    ASSERT_EQ(link(path.c_str(), (dir / "copy.xls").c_str()), 0);
    std::vector<std::string> options;
    std::string traced;
    for (std::string injection : c.injections) {
        if (const auto at = injection.find("{main}"); at != std::string::npos) {
            injection.replace(at, 6, std::to_string(ClosesBeforeMain() + 1));
        }
        if (!traced.empty()) {
            traced += ',';
        }
        traced.append(injection, 0, injection.find(':'));
        options.insert(options.end(), {"-e", "inject=" + injection});
    }
    options.insert(options.begin(), {"-e", "trace=" + traced});
    TracedWriter writer(options, path, false);
    ASSERT_GT(writer.Writer(), 0) << "strace did not start the writer";
    EXPECT_EQ(writer.Wait(), 1) << "the failure is reported";
    EXPECT_EQ(ReadAll(path), *c.old);
    EXPECT_EQ(ReadAll(dir / "copy.xls"), *c.old);
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"copy.xls", "table.xls"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedInPlace,
    ::testing::Values(
        FaultCase{"WriteFails", {"pwrite64:error=EIO"}, &kShorterOld},
        FaultCase{"DiskFullAtTheWrite", {"pwrite64:error=ENOSPC"}, &kShorterOld},
        FaultCase{"NoReservationAndTheSecondWriteFails",
                  {"fallocate:error=EOPNOTSUPP", "pwrite64:error=EIO:when=2"},
                  &kShorterOld},
        FaultCase{"CuttingFails", {"ftruncate:error=EIO"}, &kLongerOld},
        FaultCase{"EveryCloseFailsAfterGrowing", {"close:error=EIO:when={main}+"}, &kShorterOld},
        FaultCase{"EveryCloseFailsAfterCutting", {"close:error=EIO:when={main}+"}, &kLongerOld},
        FaultCase{"FlushFailsAfterGrowing", {"fsync:error=EIO:when=1"}, &kShorterOld},
        FaultCase{"FlushFailsAfterCutting", {"fsync:error=EIO:when=1"}, &kLongerOld},
        FaultCase{"NoRoom", {"fallocate:error=ENOSPC"}, &kShorterOld, true},
        FaultCase{"EveryWriteFailsOverALongerFile", {"pwrite64:error=EIO"}, &kLongerOld},
        FaultCase{"WriteFailsAfterEmptying", {"pwrite64:error=EIO:when=2"}, &kLongerOld},
        FaultCase{"DiskFullAfterEmptying", {"pwrite64:error=ENOSPC:when=2"}, &kLongerOld},
        FaultCase{
            "NoRoomForTheOldContentAfterEmptying", {"fallocate:error=ENOSPC"}, &kLongerOld, true},
        FaultCase{
            "FreeingTheRoomBeyondTheEndFails", {"ftruncate:error=EIO:when=2"}, &kLongerOld, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Leftovers: a kill just before the rename leaves the hidden copy; the next export of that
// file removes it, but never the copy of a writer that still runs.

std::set<std::string> Hidden(const fs::path& folder) {
    std::set<std::string> names;
    for (const std::string& name : Entries(folder)) {
        if (name.starts_with('.')) {
            names.insert(name);
        }
    }
    return names;
}

void ExportInto(const fs::path& path) {
    WriteFile(path.string(), [](ByteOutput& out) { out.Write("next\r\n"); });
}

TEST(Leftover, OfAKilledWriterIsRemovedByTheNextExportOfItsFile) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is missing or may not trace (scripts/install-deps.sh installs it)";
    }
    for (const bool named : {false, true}) {
        TempDir dir;
        const fs::path path = dir / "table.xls";
        WriteAll(path, kOld);
        TracedWriter writer({"-e", "trace=renameat", "-e", "inject=renameat:signal=KILL"}, path,
                            named);
        ASSERT_GT(writer.Writer(), 0) << "strace did not start the writer";
        EXPECT_EQ(writer.Wait(), 128 + SIGKILL);
        ASSERT_EQ(Hidden(dir.Path()).size(), 1u) << "the kill leaves the copy";
        EXPECT_EQ(ReadAll(path), kOld);
        ExportInto(dir / "other.xls");
        EXPECT_EQ(Hidden(dir.Path()).size(), 1u) << "another file's export leaves it";
        ExportInto(path);
        EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"other.xls", "table.xls"}))
            << (named ? "named" : "unnamed");
    }
}

TEST(Leftover, OfAWriterThatStillRunsIsKept) {
    if (!HaveStrace()) {
        GTEST_SKIP() << "strace is missing or may not trace (scripts/install-deps.sh installs it)";
    }
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, kOld);
    TracedWriter writer({"-e", "trace=renameat", "-e", "inject=renameat:delay_enter=1500000"}, path,
                        true);
    ASSERT_GT(writer.Writer(), 0) << "strace did not start the writer";
    ASSERT_TRUE(writer.StoppedIn(SYS_renameat));
    const std::set<std::string> running = Hidden(dir.Path());
    ASSERT_EQ(running.size(), 1u);
    ExportInto(path);
    EXPECT_EQ(Hidden(dir.Path()), running) << "removed while its writer ran";
    EXPECT_EQ(writer.Wait(), 0);
    EXPECT_EQ(ReadAll(path), kNew);
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"table.xls"}));
}

} // namespace
} // namespace qz::platform

// Failures of the whole-file writer and of descriptors at the edges of the system: a full
// disk, a closed descriptor, the descriptor limit, the empty name; every path releases the
// file.
#include "platform/file_output.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::TempDir;

// Tab-separated rows ending in CRLF; FileIsReleasedOnEveryPath reads them back byte for byte after
// a successful write.
const std::string kBytes = "W4\tW6\tW8\tW10\tW12\tW20\r\n1\t0\t0\t0\t0\t0\t\r\n";

void Write(const std::string& path, const std::string& bytes = kBytes) {
    WriteFile(path, [&](ByteOutput& out) { out.Write(bytes); });
}

// The InOutError that f throws, as "number message"; "no error" when it throws none.
std::string ErrorOf(const std::function<void()>& f) {
    // Only InOutError is turned into text; any other exception leaves ErrorOf and fails the test.
    try {
        f();
    } catch (const InOutError& error) {
        return std::to_string(error.Code()) + " " + error.what();
    }
    return "no error";
}

// Lists /proc/self/fd, so it needs Linux procfs; the iterator's own open directory is counted too,
// but equally on every call, so two counts still compare.
std::size_t OpenDescriptorCount() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

TEST(WriteFailures, EmptyPathIsAnInvalidFileName) {
    EXPECT_EQ(ErrorOf([] { Write(""); }), std::to_string(ENOENT) + " Ungültiger Dateiname");
}

TEST(WriteFailures, FullDiskGivesIoError28) {
    ASSERT_TRUE(fs::exists("/dev/full"));
    EXPECT_EQ(ErrorOf([] { Write("/dev/full"); }), "28 E/A-Fehler 28");
    // /dev/full opens, but every write to it fails with ENOSPC, so the descriptor writer must
    // report the same code as the whole-file writer.
    const int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ErrorOf([&] { DescriptorOutput(fd).Write(kBytes); }), "28 E/A-Fehler 28");
    close(fd);
}

TEST(WriteFailures, ClosedDescriptorIsAnOtherError) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    // With both ends closed, fds[1] names no open descriptor, and the write fails with EBADF,
    // which appears both as the code and in the message.
    close(fds[1]);
    EXPECT_EQ(ErrorOf([&] { DescriptorOutput(fds[1]).Write(kBytes); }),
              std::to_string(EBADF) + " E/A-Fehler " + std::to_string(EBADF));
}

TEST(WriteFailures, TooManyOpenFiles) {
    TempDir dir;
    // In a child, so that the descriptor limit and the filler descriptors stay there.
    const auto path = (dir / "x.xls").string();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 32;
        setrlimit(RLIMIT_NOFILE, &limit);
        // dup hands out the lowest free number until it hits the lowered limit, after which the
        // Write below cannot open its file.
        while (dup(0) >= 0) {
        }
        // The result travels to the parent through the pipe, because expectations checked in the
        // child would not reach the parent's test.
        const std::string result = ErrorOf([&] { Write(path); });
        const ssize_t written = write(pipeFds[1], result.data(), result.size());
        // _exit does not unwind, so the child's copy of TempDir never removes the directory the
        // parent still checks.
        _exit(written > 0 ? 0 : 1);
    }
    close(pipeFds[1]);
    char buffer[256];
    // The parent closed its write end first, so a child that dies without writing makes read
    // return 0 instead of blocking.
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
              std::to_string(EMFILE) + " Zu viele geöffnete Dateien");
    EXPECT_FALSE(fs::exists(path));
}

TEST(WriteFailures, FileIsReleasedOnEveryPath) {
    TempDir dir;
    const std::size_t before = OpenDescriptorCount();
    Write((dir / "ok.xls").string());
    EXPECT_EQ(ReadAll(dir / "ok.xls"), kBytes);
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_THROW(Write("/dev/full"), InOutError);
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_THROW(Write((dir / "none" / "x").string()), InOutError);
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_THROW(WriteFile((dir / "body.txt").string(),
                           [](ByteOutput&) { throw std::runtime_error("body"); }),
                 std::runtime_error);
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_FALSE(fs::exists(dir / "body.txt"));
}

} // namespace
} // namespace qz::platform

// Whole files: replaced as a whole or not at all, written in place where no file of its own
// can be replaced, and the messages of their failures.
#include "platform/file_output.h"
#include "platform/posix/write_file.h"

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/together.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::RunInChild;
using testing_support::RunTogether;
using testing_support::RunUnprivileged;
using testing_support::TempDir;
using testing_support::WhoseOutput;
using testing_support::WriteAll;

// The output of writer n: lines of one length for every writer, so that a mixture of two
// outputs is neither of them.
std::string OutputOf(int writer, int lines = 40) {
    std::string text;
    for (int line = 0; line < lines; ++line) {
        char buffer[32];
        // Every line has the same 20 bytes: "writer " and two digits make 9, " line " and three
        // digits make 18, and "\r\n" makes 20. The default 40 lines give 800 bytes, and two
        // outputs of the same line count differ only in their digits.
        std::snprintf(buffer, sizeof buffer, "writer %02d line %03d\r\n", writer, line);
        text += buffer;
    }
    return text;
}

// Writer 99 is used by no test that writes, so leftover old bytes can always be told apart from
// new ones. 600 lines of 20 bytes give 12,000 bytes.
const std::string kOld = OutputOf(99, 600); // 12,000 bytes

// Writes text in pieces of 100 bytes, each its own step.
void WritePieces(ByteOutput& out, const std::string& text) {
    // substr clamps its count at the end, so the last piece may be shorter. 800 bytes make 8
    // calls, and 2,000 bytes make 20.
    for (std::size_t at = 0; at < text.size(); at += 100) {
        out.Write(std::string_view(text).substr(at, 100));
    }
}

void Write(const fs::path& path, const std::string& text) {
    // The callback runs inside WriteFile, and everything it writes goes to one call of WriteFile.
    WriteFile(path.string(), [&](ByteOutput& out) { WritePieces(out, text); });
}

// What f throws: "number message" for an InOutError, the text of any other exception,
// "no error" when it throws nothing.
std::string ErrorOf(const std::function<void()>& f) {
    // InOutError is caught first so that its code is part of the result. Any other std::exception
    // gives only its text, and anything not derived from std::exception goes on to the caller.
    try {
        f();
    } catch (const InOutError& error) {
        return std::to_string(error.Code()) + " " + error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// The names in a folder and all folders below it, relative to it.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    // The recursive iterator also lists names that start with a dot, so a hidden file left beside
    // the target shows up here. The folder itself is not listed, so an empty folder gives an empty
    // set.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(entry.path().lexically_relative(folder).string());
    }
    return names;
}

struct stat StatusOf(const fs::path& path) {
    struct stat status {};
    // This uses stat, which follows links. A failure is recorded without ending the test, and the
    // zeroed struct is returned, with st_ino 0.
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

// Failures while the bytes are written. (Rows print as their names.)

enum class Failure { FileSizeLimit, ExceptionInFill };

struct FailureCase {
    const char* name;
    bool existing; // the target holds kOld before
    // true means the file holds kOld before the write.
    Failure failure;
    const char* error;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailedWrite : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedWrite, KeepsTheOldFileAndLeavesNothingBehind) {
    const FailureCase& c = GetParam();
    TempDir dir;
    const fs::path path = dir / "table.xls";
    if (c.existing) {
        WriteAll(path, kOld);
    }
    // 200 lines of 20 bytes make 4,000 bytes. The file size limit below is 1,024, so the write
    // already fails during the first 2,000 bytes.
    const std::string text = OutputOf(1, 200); // 4,000 bytes, past the limit
    // The write runs in a child process, so the lowered file size limit and the ignored signal do
    // not reach the test process. The second lambda sets the child up and returns false when it
    // cannot.
    const auto result = RunInChild(
        [&] {
            return ErrorOf([&] {
                WriteFile(path.string(), [&](ByteOutput& out) {
                    WritePieces(out, text.substr(0, 2000));
                    // The exception leaves the callback after 2,000 bytes have been written, while
                    // the new content is still incomplete.
                    if (c.failure == Failure::ExceptionInFill) {
                        throw std::runtime_error("stopped by the test");
                    }
                    WritePieces(out, text.substr(2000));
                });
            });
        },
        [&] {
            if (c.failure != Failure::FileSizeLimit) {
                return true;
            }
            // Past the limit write() fails with EFBIG instead of killing the process.
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is lowered and the hard one stays as it is, so the call also
            // works without privileges.
            limit.rlim_cur = 1024;
            // By default SIGXFSZ ends the process. Once it is ignored, the failing write reports
            // EFBIG (27 on Linux) and the expected message can be compared.
            return signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &limit) == 0;
        });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.error);
    // A failure must leave the old 12,000 bytes and no hidden file. When no file existed before,
    // the folder stays empty, with no partial file either.
    if (c.existing) {
        EXPECT_EQ(ReadAll(path), kOld);
        EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"table.xls"});
    } else {
        EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedWrite,
    ::testing::Values(
        FailureCase{"FileSizeLimitOnExistingFile", true, Failure::FileSizeLimit,
                    "27 E/A-Fehler 27"},
        FailureCase{"FileSizeLimitOnNewFile", false, Failure::FileSizeLimit, "27 E/A-Fehler 27"},
        FailureCase{"ExceptionOnExistingFile", true, Failure::ExceptionInFill,
                    "stopped by the test"},
        FailureCase{"ExceptionOnNewFile", false, Failure::ExceptionInFill, "stopped by the test"}),
    [](const auto& info) { return std::string(info.param.name); });

class NewContentWhileWriting : public ::testing::TestWithParam<NewContent> {};

TEST_P(NewContentWhileWriting, ReadersSeeTheOldFileUntilTheNewOneIsComplete) {
#if QZ_POSIX_FALLBACK
    // In the fallback build only the named way can be tested.
    if (GetParam() == NewContent::Unnamed) {
        GTEST_SKIP() << "the POSIX calls alone make no unnamed files (O_TMPFILE, /proc)";
    }
#endif
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, kOld);
    // The unusual mode lets the hidden file's mode be compared with the mode the target has.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string seenWhileWriting;
    std::set<std::string> entriesWhileWriting;
    std::vector<mode_t> hiddenModes;
    WriteFile(
        path.string(),
        [&](ByteOutput& out) {
            WritePieces(out, OutputOf(1));
            // While the callback runs, the name must still give the old bytes, because the new
            // ones go elsewhere until the write is complete.
            seenWhileWriting = ReadAll(path);
            entriesWhileWriting = Entries(dir.Path());
            for (const auto& name : entriesWhileWriting) {
                // A name starting with a dot is taken as the hidden file beside the target.
                // Masking with 07777 keeps the setuid, setgid and sticky bits, so these are
                // compared too.
                if (name.starts_with('.')) {
                    hiddenModes.push_back(StatusOf(dir / name).st_mode & 07777);
                }
            }
        },
        GetParam());
    EXPECT_EQ(seenWhileWriting, kOld);
    if (GetParam() == NewContent::Unnamed) {
        EXPECT_EQ(entriesWhileWriting, std::set<std::string>{"table.xls"}) << "nothing to leave";
    } else {
        // In the named way the folder holds exactly the target and one hidden file. The unnamed
        // way must add no name at all.
        EXPECT_EQ(entriesWhileWriting.size(), 2u);
        EXPECT_EQ(hiddenModes, std::vector<mode_t>{0640}) << "made with the mode it will have";
    }
    EXPECT_EQ(ReadAll(path), OutputOf(1));
    // After the write, the new bytes are under the name and the hidden name is gone.
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"table.xls"});
}

INSTANTIATE_TEST_SUITE_P(Ways, NewContentWhileWriting,
                         ::testing::Values(NewContent::Unnamed, NewContent::Named),
                         [](const auto& info) {
                             return info.param == NewContent::Unnamed ? "Unnamed" : "Named";
                         });

TEST(WriteFile, ConcurrentWritersLeaveOneCompleteOutput) {
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, kOld);
    constexpr int kWriters = 20;
    // 20 writers run at once. A writer that throws reports 1, and every writer must report 0.
    const std::vector<int> codes = RunTogether(kWriters, [&](int writer) {
        try {
            WriteFile(path.string(), [&](ByteOutput& out) {
                const std::string text = OutputOf(writer);
                // The 800 bytes go out in 40 pieces of one line each. With the sleeps, each writer
                // gives the others up to 40 chances to interleave.
                for (std::size_t at = 0; at < text.size(); at += 20) {
                    out.Write(std::string_view(text).substr(at, 20));
                    usleep(100); // lets the others write in between
                }
            });
        } catch (...) {
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(codes, std::vector<int>(kWriters, 0)) << "every writer ends with status 0";
    const std::string result = ReadAll(path);
    // The expectation below treats a negative result as "no writer's output matches the whole
    // file".
    const int matching = WhoseOutput(result, kWriters, [](int writer) { return OutputOf(writer); });
    EXPECT_GE(matching, 0) << "the file is no writer's output:\n" << result.substr(0, 400);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"table.xls"});
}

// What a replaced file keeps.

class ReplacedFile : public ::testing::TestWithParam<mode_t> {};

TEST_P(ReplacedFile, KeepsItsPermissionBits) {
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, kOld);
    ASSERT_EQ(chmod(path.c_str(), GetParam()), 0);
    const ino_t before = StatusOf(path).st_ino;
    // With umask 022 a freshly created file would lose the group and other write bits, so 0664
    // would become 0644. The 0664 case therefore shows that the mode comes from the old file and
    // not from the umask.
    const mode_t saved = umask(022);
    Write(path, OutputOf(1));
    // The umask belongs to the whole process, so it is restored before later tests run.
    umask(saved);
    const struct stat after = StatusOf(path);
    EXPECT_EQ(ReadAll(path), OutputOf(1));
    // A new inode shows that the file was replaced. The message is printed when the inode stayed
    // the same.
    EXPECT_NE(after.st_ino, before) << "written in place, not replaced";
    EXPECT_EQ(after.st_mode & 07777, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacedFile, ::testing::Values(0600, 0640, 0604, 0664, 0755),
                         [](const auto& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Mode%04o", info.param);
                             return std::string(name);
                         });

TEST(WriteFile, ReplacedFileKeepsItsOwnerWhenRootWrites) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give the new file another user's ownership";
    }
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, kOld);
    // The file is given to kNobody, so a plain copy of the writer's owner (root) would fail the
    // checks below.
    ASSERT_EQ(chown(path.c_str(), testing_support::kNobody, testing_support::kNobody), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const ino_t before = StatusOf(path).st_ino;
    Write(path, OutputOf(1));
    const struct stat after = StatusOf(path);
    // The file is a new one, yet it has the old owner, group and mode.
    EXPECT_NE(after.st_ino, before);
    EXPECT_EQ(after.st_uid, testing_support::kNobody);
    EXPECT_EQ(after.st_gid, testing_support::kNobody);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST(WriteFile, LongestNameIsWritten) {
    // The hidden file beside it must not be the reason a name is too long.
    TempDir dir;
    // 251 bytes plus ".xls" make 255, the usual limit for one name on Linux file systems. The
    // write succeeds only if the hidden file's name also fits within that limit.
    const std::string name = std::string(251, 'n') + ".xls"; // 255 bytes, the most allowed
    Write(dir / name, OutputOf(1));
    EXPECT_EQ(ReadAll(dir / name), OutputOf(1));
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{name});
}

// Links: the file at the end is replaced, the links stay.

struct Link {
    // The link's own name, made below the test folder.
    const char* at;   // relative to the test folder
    // The link's target text. The link is created with this text after "{dir}" is filled in.
    const char* text; // "{dir}" stands for the test folder
};

struct LinkCase {
    const char* name;
    // Later links make up a chain that the first one resolves through.
    std::vector<Link> links; // the first is the path written to
    const char* file;        // the file at the end, relative to the test folder
    bool fileExists;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteThroughLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WriteThroughLinks, ReplacesTheFileAtTheEnd) {
    const LinkCase& c = GetParam();
    TempDir dir;
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / "other");
    const fs::path file = dir / c.file;
    ino_t before = 0;
    if (c.fileExists) {
        WriteAll(file, kOld);
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        before = StatusOf(file).st_ino;
    }
    std::vector<std::string> texts;
    for (const Link& link : c.links) {
        std::string text = link.text;
        // Only the first "{dir}" is replaced, and 5 is the length of "{dir}".
        if (const auto at = text.find("{dir}"); at != std::string::npos) {
            text.replace(at, 5, dir.Path().string());
        }
        // create_symlink takes the target first: text is what the link points to, and link.at is
        // where the link is made.
        fs::create_symlink(text, dir / link.at);
        texts.push_back(text);
    }
    // The snapshot is taken after the links exist but, when fileExists is false, before the file
    // at the end does. It is therefore completed below.
    const auto expectedEntries = Entries(dir.Path());

    Write(dir / c.links.front().at, OutputOf(1));

    EXPECT_EQ(ReadAll(file), OutputOf(1));
    for (std::size_t i = 0; i < c.links.size(); ++i) {
        EXPECT_TRUE(fs::is_symlink(dir / c.links[i].at)) << c.links[i].at;
        // Each link must still hold the same target text, so no link was replaced by a file or
        // rewritten.
        EXPECT_EQ(fs::read_symlink(dir / c.links[i].at).string(), texts[i]);
    }
    auto entries = expectedEntries;
    // When the file already existed this insert adds nothing. In the dangling case it adds the
    // file that the write created.
    entries.insert(fs::path(c.file).string());
    EXPECT_EQ(Entries(dir.Path()), entries) << "nothing left beside the file";
    if (c.fileExists) {
        // The end file is a new inode that keeps the old mode 0640.
        EXPECT_NE(StatusOf(file).st_ino, before);
        EXPECT_EQ(StatusOf(file).st_mode & 07777, 0640u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteThroughLinks,
    ::testing::Values(
        LinkCase{"AbsoluteLink", {{"link.xls", "{dir}/sub/real.xls"}}, "sub/real.xls", true},
        LinkCase{"RelativeLink", {{"link.xls", "sub/real.xls"}}, "sub/real.xls", true},
        LinkCase{"RelativeToTheLinksFolder",
                 {{"sub/link.xls", "../other/real.xls"}},
                 "other/real.xls",
                 true},
        LinkCase{"ChainOfLinks",
                 {{"link.xls", "sub/middle.xls"}, {"sub/middle.xls", "real.xls"}},
                 "sub/real.xls",
                 true},
        LinkCase{"DanglingLinkCreatesItsFile",
                 {{"link.xls", "other/real.xls"}},
                 "other/real.xls",
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// Targets without a file of their own are written in place.

TEST(WriteFile, DevNullIsWrittenInPlace) {
    // /dev/null must still be a character device afterwards, not a regular file that took its
    // name.
    EXPECT_EQ(ErrorOf([] { Write("/dev/null", OutputOf(1)); }), "no error");
    EXPECT_TRUE(S_ISCHR(StatusOf("/dev/null").st_mode));
}

TEST(WriteFile, FifoIsWrittenInPlace) {
    TempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader is opened without blocking before the write, so the writer finds a reader and
    // this open does not wait for a writer.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Write(fifo, OutputOf(1)); // smaller than the pipe's buffer
    // The buffer is 10 bytes longer than expected, so any extra bytes would show as a longer
    // string rather than be cut off.
    std::string received(OutputOf(1).size() + 10, '\0');
    // One read is enough, because the whole output was written before it and fits in the pipe.
    const ssize_t n = read(reader, received.data(), received.size());
    close(reader);
    ASSERT_GE(n, 0);
    received.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(received, OutputOf(1));
    EXPECT_TRUE(S_ISFIFO(StatusOf(fifo).st_mode));
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"fifo"});
}

TEST(WriteFile, FifoWithoutAReaderFailsAtOnce) {
    TempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Should the open wait for a reader after all, one comes after five seconds.
    std::atomic<bool> done{false};
    // The thread checks done every 10 ms for 500 ticks, which makes 5 seconds. If the write is
    // still open then, the thread opens a reader for 200 ms, so a blocking open would return and
    // the test would end rather than hang.
    std::thread rescue([&] {
        for (int tick = 0; tick < 500 && !done; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!done) {
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            close(reader);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const std::string error = ErrorOf([&] { Write(fifo, OutputOf(1)); });
    const auto took = std::chrono::steady_clock::now() - start;
    // done is set before join, so the thread stops within one tick instead of sleeping out its 5
    // seconds.
    done = true;
    rescue.join();
    // With a non-blocking open for writing and no reader, open fails at once with ENXIO.
    EXPECT_EQ(error, "6 E/A-Fehler 6"); // ENXIO: no reader
    EXPECT_LT(took, std::chrono::seconds(2)) << "waited for a reader";
    EXPECT_TRUE(S_ISFIFO(StatusOf(fifo).st_mode));
}

// Links in a sticky folder that everyone may write (as /tmp), followed only when they
// belong to the user or to the folder's owner, whatever fs.protected_symlinks says.
struct StickyLinkCase {
    const char* name;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
};

void PrintTo(const StickyLinkCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkInAStickyFolder : public ::testing::TestWithParam<StickyLinkCase> {};

TEST_P(LinkInAStickyFolder, IsFollowedOnlyWhenTheUsersOrTheFolderOwners) {
    const StickyLinkCase& c = GetParam();
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the link and the folder other owners";
    }
    TempDir dir;
    const fs::path secret = dir / "secret.xls";
    WriteAll(secret, "root's own");
    // The secret belongs to root with mode 0600. Writing through the link can therefore only
    // change it if the link is followed.
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
    // 01777 lets everyone write to the folder and sets the sticky bit, as on /tmp.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const fs::path link = shared / "table.xls";
    ASSERT_EQ(symlink(secret.c_str(), link.c_str()), 0);
    // lchown changes the owner of the link itself, not of the secret it points to.
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    const std::string error = ErrorOf([&] { Write(link, OutputOf(1)); });
    if (c.followed) {
        EXPECT_EQ(error, "no error");
        EXPECT_EQ(ReadAll(secret), OutputOf(1));
    } else {
        // A link that is not followed must give an access error and leave the secret's bytes as
        // they were.
        EXPECT_EQ(error, "13 Dateizugriff verweigert");
        EXPECT_EQ(ReadAll(secret), "root's own");
    }
    EXPECT_TRUE(fs::is_symlink(link)) << "a link stays a link";
}

INSTANTIATE_TEST_SUITE_P(
    Owners, LinkInAStickyFolder,
    ::testing::Values(StickyLinkCase{"AnotherUsersLinkInRootsFolder", 0, testing_support::kNobody,
                                     false},
                      StickyLinkCase{"TheUsersOwnLink", testing_support::kNobody, 0, true},
                      StickyLinkCase{"TheFolderOwnersLink", testing_support::kNobody,
                                     testing_support::kNobody, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct DescriptorCase {
    const char* name;
    const char* path;   // a name of standard output
    bool append;        // opened as by ">>" rather than ">"
    const char* before; // in the file before, or written through it before
    const char* after;  // written through it after the export
};

void PrintTo(const DescriptorCase& c, std::ostream* os) {
    *os << c.name;
}

class StandardOutputToAFile : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(StandardOutputToAFile, IsWrittenThroughTheDescriptorAtItsOffset) {
    // As after "{ echo header; qzcalc ... --output /dev/stdout; echo trailer; } > out.txt"
    // or "qzcalc ... --output /dev/stdout >> log": the file the shell opened gets the bytes
    // where its descriptor stands, as for any output to it.
    const DescriptorCase& c = GetParam();
    TempDir dir;
    const fs::path out = dir / "out.txt";
    if (c.append) {
        WriteAll(out, c.before);
    }
    const auto result = RunInChild([&] {
        // O_APPEND stands for ">>" and O_TRUNC for ">".
        const int flags = O_WRONLY | O_CREAT | (c.append ? O_APPEND : O_TRUNC);
        const int fd = open(out.c_str(), flags, 0644);
        // After dup2, out.txt is the child's standard output, and the name given to Write refers
        // to that same descriptor.
        if (fd < 0 || dup2(fd, 1) < 0) {
            return std::string("cannot redirect");
        }
        close(fd);
        if (!c.append) {
            // For ">" the text before is written through descriptor 1, so the descriptor's offset
            // stands after it. For ">>" the text is already in the file.
            DescriptorOutput(1).Write(c.before);
        }
        const std::string error = ErrorOf([&] { Write(c.path, OutputOf(1)); });
        // This is written through the same descriptor. The file can only equal before + output +
        // after if the export advanced that descriptor's offset.
        DescriptorOutput(1).Write(c.after);
        struct stat standard {};
        struct stat named {};
        // If the export had replaced out.txt, the name would now refer to another inode than the
        // one descriptor 1 still holds.
        const bool same = fstat(1, &standard) == 0 && stat(out.c_str(), &named) == 0 &&
                          standard.st_ino == named.st_ino;
        return error + (same ? "" : ", a new file took the name");
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "no error");
    EXPECT_EQ(ReadAll(out), c.before + OutputOf(1) + c.after);
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>{"out.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOutputToAFile,
    ::testing::Values(DescriptorCase{"DevStdout", "/dev/stdout", false, "", ""},
                      DescriptorCase{"DevStdoutBetweenHeaderAndTrailer", "/dev/stdout", false,
                                     "header\n", "trailer\n"},
                      DescriptorCase{"DevStdoutAppendedToALog", "/dev/stdout", true,
                                     "earlier entry\n", "later entry\n"},
                      DescriptorCase{"DevFdOneAppendedToALog", "/dev/fd/1", true, "log\n", ""},
                      DescriptorCase{"ProcSelfFdOneAfterAHeader", "/proc/self/fd/1", false,
                                     "header\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteFile, NameOfAnotherProcessesDescriptorIsNotWrittenThroughOurs) {
    // /proc/<parent>/fd/1 is the parent's output: opened anew, not written through our 1.
    TempDir dir;
    const fs::path theirs = dir / "theirs.txt";
    const fs::path ours = dir / "ours.txt";
    // The child inherits this descriptor, so the name under the parent's pid refers to theirs.txt.
    const int parentFd = open(theirs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(parentFd, 0);
    const std::string path =
        "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(parentFd);
    const auto result = RunInChild([&] {
        const int fd = open(ours.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child's descriptor with the same number is pointed at ours.txt. Bytes that landed
        // there would show that the number was taken from the path and written through the child's
        // own descriptor.
        if (fd < 0 || dup2(fd, parentFd) < 0) {
            return std::string("cannot redirect");
        }
        close(fd);
        return ErrorOf([&] { Write(path, OutputOf(1)); });
    });
    // The parent closes its descriptor only after the child has finished.
    close(parentFd);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "no error");
    EXPECT_EQ(ReadAll(theirs), OutputOf(1));
    EXPECT_EQ(ReadAll(ours), "");
}

// File modes, for a writer that is not root.

struct AccessCase {
    const char* name;
    fs::perms folderMode;
    std::optional<fs::perms> fileMode; // none: no file before
    bool fileOfAnotherUser;            // needs root to set up
    const char* error;                 // "no error" when the write succeeds
    bool inPlace;                      // the file keeps its identity (when written)
};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.name;
}

class FileModes : public ::testing::TestWithParam<AccessCase> {};

TEST_P(FileModes, DecideWhetherAndHowTheFileIsWritten) {
    const AccessCase& c = GetParam();
    if (c.fileOfAnotherUser && geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the file and the writer different users";
    }
    TempDir dir;
    const fs::path folder = dir / "folder";
    const fs::path path = folder / "table.xls";
    fs::create_directory(folder);
    ino_t before = 0;
    if (c.fileMode) {
        WriteAll(path, kOld);
        fs::permissions(path, *c.fileMode);
        // As root, the file is handed to kNobody, so that it belongs to the unprivileged writer
        // just as it would for an ordinary user.
        if (geteuid() == 0 && !c.fileOfAnotherUser) {
            // The writer's own file, as for an ordinary user.
            ASSERT_EQ(chown(path.c_str(), testing_support::kNobody, testing_support::kNobody), 0);
        }
        before = StatusOf(path).st_ino;
    }
    // The folder's mode is set only after the file is created, because kReadAndSearch would stop
    // the creation.
    fs::permissions(folder, c.folderMode);
    // RunUnprivileged gives no result when it cannot drop privileges, and the test is then
    // skipped.
    const auto result = RunUnprivileged([&] { return ErrorOf([&] { Write(path, OutputOf(1)); }); });
    if (!result) {
        GTEST_SKIP() << "running as root and cannot drop privileges to nobody (uid/gid "
                        "65534) in a child process, so file modes would not stop the write";
    }
    EXPECT_EQ(*result, c.error);
    const bool written = std::string(c.error) == "no error";
    if (written) {
        EXPECT_EQ(ReadAll(path), OutputOf(1));
        // inPlace means the inode stayed the same. false means the file was replaced.
        EXPECT_EQ(StatusOf(path).st_ino == before, c.inPlace);
    } else if (c.fileMode) {
        EXPECT_EQ(ReadAll(path), kOld);
    }
    // One entry when a file existed or was written, none otherwise. A hidden file left behind
    // would add one more.
    EXPECT_EQ(Entries(folder).size(), c.fileMode || written ? 1u : 0u);
}

// The four sets are the modes 0777, 0555, 0444 and 0666.
constexpr auto kAll = fs::perms::all;
constexpr auto kReadAndSearch = fs::perms::owner_read | fs::perms::owner_exec |
                                fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr auto kReadWrite =
    kReadOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

INSTANTIATE_TEST_SUITE_P(
    Cases, FileModes,
    ::testing::Values(AccessCase{"NewFileInLockedFolderIsDenied", kReadAndSearch, std::nullopt,
                                 false, "13 Dateizugriff verweigert", false},
                      AccessCase{"ReadOnlyFileInWritableFolderStaysProtected", kAll, kReadOnly,
                                 false, "13 Dateizugriff verweigert", false},
                      AccessCase{"WritableFileInLockedFolderIsWrittenInPlace", kReadAndSearch,
                                 kReadWrite, false, "no error", true},
                      AccessCase{"OthersFileInStickyFolderIsWrittenInPlace",
                                 kAll | fs::perms::sticky_bit, kReadWrite, true, "no error", true},
                      AccessCase{"WritableFileInWritableFolderIsReplaced", kAll, kReadWrite, false,
                                 "no error", false},
                      // A new file would be the writer's: the owner stays by writing in place.
                      AccessCase{"OthersWritableFileInWritableFolderIsWrittenInPlace", kAll,
                                 kReadWrite, true, "no error", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The messages name what the user can mend, never the hidden file.

struct MessageCase {
    const char* name;
    const char* path; // "{dir}" stands for the test folder
    void (*setUp)(const fs::path& dir);
    const char* error;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class FailureMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FailureMessage, NamesTheCauseAndLeavesNothing) {
    const MessageCase& c = GetParam();
    TempDir dir;
    fs::create_directory(dir / "sub");
    if (c.setUp != nullptr) {
        c.setUp(dir.Path());
    }
    std::string path = c.path;
    // Only the first "{dir}" is filled in, and the entries are then compared before and after the
    // write.
    if (const auto at = path.find("{dir}"); at != std::string::npos) {
        path.replace(at, 5, dir.Path().string());
    }
    const auto before = Entries(dir.Path());
    EXPECT_EQ(ErrorOf([&] { Write(path, OutputOf(1)); }), c.error);
    EXPECT_EQ(Entries(dir.Path()), before);
}

// The 300-byte name is longer than the 255 a single name may have. These strings are defined
// before the instantiation below, so the c_str pointers stored in MessageCase refer to strings
// that are already built and live until the end.
const std::string kLongName = "{dir}/" + std::string(300, 'n');
const std::string kLongPath = [] {
    std::string path = "{dir}";
    // Starting from the 5 bytes of "{dir}", each step adds 201. After 25 steps the path has 5,030
    // bytes, longer than Linux's 4,096-byte PATH_MAX, while each single name of 200 bytes still
    // fits.
    while (path.size() < 5000) {
        path += "/" + std::string(200, 'p');
    }
    return path;
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureMessage,
    ::testing::Values(
        MessageCase{"MissingFolder", "{dir}/missing/x.xls", nullptr, "2 Ungültiger Dateiname"},
        MessageCase{
            "DanglingLinkIntoMissingFolder", "{dir}/link.xls",
            [](const fs::path& dir) { fs::create_symlink("missing/x.xls", dir / "link.xls"); },
            "2 Ungültiger Dateiname"},
        MessageCase{"FileAsFolder", "{dir}/plain/x.xls",
                    [](const fs::path& dir) { WriteAll(dir / "plain", "plain"); },
                    "20 Ungültiger Dateiname"},
        MessageCase{"FolderAsFile", "{dir}/sub", nullptr, "21 Dateizugriff verweigert"},
        MessageCase{"FolderWithTrailingSlash", "{dir}/sub/", nullptr, "21 Dateizugriff verweigert"},
        MessageCase{"NameTooLong", kLongName.c_str(), nullptr, "36 Ungültiger Dateiname"},
        MessageCase{"PathTooLong", kLongPath.c_str(), nullptr, "36 Ungültiger Dateiname"},
        MessageCase{"LinkLoop", "{dir}/a.xls",
                    [](const fs::path& dir) {
                        // a.xls points to b.xls and b.xls back to a.xls, so resolving the path
                        // never ends and is expected to fail with code 40.
                        fs::create_symlink("b.xls", dir / "a.xls");
                        fs::create_symlink("a.xls", dir / "b.xls");
                    },
                    "40 E/A-Fehler 40"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qz::platform

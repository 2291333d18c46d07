// What a written file keeps of the old one: ACL, extended attributes, owner, group, mode,
// its other hard links, and its content when the disk is full; and what a new file gets.
#include "platform/file_output.h"
#include "platform/posix/write_file.h"

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/together.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::kNobody;
using testing_support::ReadAll;
using testing_support::RunAs;
using testing_support::RunInChild;
using testing_support::RunTogether;
using testing_support::RunUnprivileged;
using testing_support::TempDir;
using testing_support::WhoseOutput;
using testing_support::WriteAll;

// Group given to the files that root sets up; the owner-and-group test also makes it the writer's
// supplementary group, so group write access is what lets that writer write.
constexpr gid_t kNogroup = 65534;

// Builds count lines, each the word, a space, the index in six digits and CRLF; Lines("old", 2)
// gives "old 000000\r\nold 000001\r\n". Distinct lines let a check tell one output from another or
// from a mix.
std::string Lines(const char* word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%s %06d\r\n", word, i);
        text += line;
    }
    return text;
}

const std::string kOld = Lines("old", 800); // 12,000 bytes
const std::string kNew = Lines("new", 300); // 4,500 bytes

// Turns f's outcome into text the tests compare: an InOutError gives its code and message, as "28
// E/A-Fehler 28" in the full-disk cases, any other std::exception its message alone, and a normal
// return "no error".
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const InOutError& error) {
        return std::to_string(error.Code()) + " " + error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

// Feeds kNew to WriteFile in pieces of at most 1000 bytes, so the output receives several writes
// and a shorter last one.
std::string WriteNew(const fs::path& path, NewContent how = NewContent::Unnamed) {
    return ErrorOf([&] {
        WriteFile(
            path.string(),
            [](ByteOutput& out) {
                for (std::size_t at = 0; at < kNew.size(); at += 1000) {
                    out.Write(std::string_view(kNew).substr(at, 1000));
                }
            },
            how);
    });
}

// Uses EXPECT rather than ASSERT because it returns a value; a failed stat records the failure and
// yields a zeroed status.
struct stat StatusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

// Compared against the expected names, so a temporary or second name left behind by WriteFile
// shows up.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A command's standard output, or "failed: ..." when it does not succeed.
std::string Shell(const std::string& command) {
    // Stderr is joined to stdout so a failing tool's message lands in the result; callers that
    // expect success compare against the empty string.
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return "failed: popen";
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    // A nonzero pclose status marks the output with the "failed: " prefix that MissingSupport
    // looks for.
    const int status = pclose(pipe);
    return status == 0 ? output : "failed: " + output;
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The ACL as getfacl shows it, with numeric names and without the header.
std::string AclOf(const fs::path& path) {
    return Shell("getfacl -n --omit-header " + Quoted(path));
}

// Every extended attribute of the user namespace and the ACL's, with values.
std::string AttributesOf(const fs::path& path) {
    // -e hex prints values as hex so binary ACL attributes compare as text; sed drops the first
    // line, which names the file.
    return Shell("getfattr -d -m '^(user\\.|system\\.posix_acl)' -e hex " + Quoted(path) +
                 " | sed 1d");
}

// Why the test folder cannot hold ACLs or user attributes, or "" when it can.
std::string MissingSupport(const fs::path& folder) {
    // Tries both tools on a throwaway file, ACL first, and removes the file however the probes
    // end.
    const fs::path probe = folder / "probe";
    WriteAll(probe, "");
    std::string missing;
    if (Shell("setfacl -m u:1:rw " + Quoted(probe)).starts_with("failed")) {
        missing = "the test folder's file system takes no ACLs (or setfacl is missing)";
    } else if (Shell("setfattr -n user.probe -v 1 " + Quoted(probe)).starts_with("failed")) {
        missing = "the test folder's file system takes no user attributes (or setfattr)";
    }
    fs::remove(probe);
    return missing;
}

// ACL and attributes.

enum class Writer { Root, Owner };

void PrintTo(Writer writer, std::ostream* os) {
    *os << (writer == Writer::Root ? "root" : "the file's owner");
}

// One ACL scenario: who writes, the mode before the ACL entry, and whether WriteFile must keep the
// inode (inPlace) or must replace the file.
struct AclCase {
    const char* name;
    Writer writer;
    mode_t mode; // before the ACL entry is added
    bool inPlace;
};

void PrintTo(const AclCase& c, std::ostream* os) {
    *os << c.name;
}

class AclAndAttributes : public ::testing::TestWithParam<AclCase> {};

TEST_P(AclAndAttributes, AreKeptAndNeverWidened) {
    const AclCase& c = GetParam();
    if (c.writer == Writer::Root && geteuid() != 0) {
        GTEST_SKIP() << "root writing another user's file needs root";
    }
    if ((c.mode & 0400) == 0 && geteuid() != 0) {
        GTEST_SKIP() << "checking a file that its owner may not read needs root";
    }
    TempDir dir;
    if (const std::string missing = MissingSupport(dir.Path()); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const fs::path folder = dir / "folder";
    const fs::path path = folder / "table.xls";
    fs::create_directory(folder);
    WriteAll(path, kOld);
    // Only root can hand the file and folder to another user; without root they stay the test
    // user's.
    if (geteuid() == 0) {
        // The file and its folder belong to the writer when that is the owner.
        const uid_t owner = c.writer == Writer::Owner ? kNobody : 0;
        ASSERT_EQ(chown(folder.c_str(), owner, kNogroup), 0);
        ASSERT_EQ(chown(path.c_str(), owner, kNogroup), 0);
    }
    // The mode goes on before setfacl, because a chmod after it would set the ACL's mask from the
    // group bits.
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    ASSERT_EQ(Shell("setfacl -m u:1:rw " + Quoted(path)), "");
    ASSERT_EQ(Shell("setfattr -n user.note -v kept " + Quoted(path)), "");
    const std::string acl = AclOf(path);
    const std::string attributes = AttributesOf(path);
    const struct stat before = StatusOf(path);

    // Root writes from this process; the owner writes through RunUnprivileged, whose empty
    // optional means it could not drop privileges.
    const auto result = c.writer == Writer::Root ? std::optional(WriteNew(path))
                                                 : RunUnprivileged([&] { return WriteNew(path); });
    ASSERT_TRUE(result.has_value()) << "cannot drop privileges";

    EXPECT_EQ(*result, "no error");
    EXPECT_EQ(ReadAll(path), kNew);
    const struct stat after = StatusOf(path);
    // The first two cases require a new inode; with user attributes the writer may not read,
    // WriteFile has to write into the existing one.
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(AclOf(path), acl);
    EXPECT_EQ(AttributesOf(path), attributes);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"table.xls"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AclAndAttributes,
    ::testing::Values(AclCase{"RootReplacesAndCopiesThem", Writer::Root, 0640, false},
                      AclCase{"OwnerReplacesAndCopiesThem", Writer::Owner, 0640, false},
                      // user.* of a file its writer may not read cannot be copied.
                      AclCase{"UnreadableAttributesKeepTheFileInPlace", Writer::Owner, 0200, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A new file gets what any new file gets there.

struct NewFileCase {
    const char* name;
    bool defaultAcl; // the folder has one that grants a named user rw
    mode_t umask;
    // Runs both NewContent variants, each compared against a plainly created file.
    NewContent how;
};

void PrintTo(const NewFileCase& c, std::ostream* os) {
    *os << c.name;
}

class NewFileRights : public ::testing::TestWithParam<NewFileCase> {};

TEST_P(NewFileRights, AreThoseOfAnyNewFile) {
    const NewFileCase& c = GetParam();
    TempDir dir;
    if (c.defaultAcl) {
        if (const std::string missing = MissingSupport(dir.Path()); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // The folder's default entry is inherited by every file created in it, so both files below
        // get it.
        ASSERT_EQ(Shell("setfacl -d -m u:1:rw " + Quoted(dir.Path())), "");
    }
    // The umask is changed in a child so the test process keeps its own for the other tests.
    const auto result = RunInChild([&] {
        umask(c.umask);
        std::string error = WriteNew(dir / "export.xls", c.how);
        // As "touch" or a shell's ">" creates one.
        const int fd = open((dir / "touched").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            close(fd);
        }
        return error;
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "no error");
    EXPECT_EQ(StatusOf(dir / "export.xls").st_mode, StatusOf(dir / "touched").st_mode);
    if (c.defaultAcl) {
        const std::string acl = AclOf(dir / "export.xls");
        EXPECT_EQ(acl, AclOf(dir / "touched"));
        // Under a default ACL the umask does not apply; a mask of rw- leaves the named user's rw
        // entry effective.
        EXPECT_NE(acl.find("mask::rw-"), std::string::npos) << acl;
    } else {
        // Without an ACL the mode is 0666 less the umask: 022 gives 0644, 077 gives 0600, 002
        // gives 0664.
        EXPECT_EQ(StatusOf(dir / "export.xls").st_mode & 0777, 0666 & ~c.umask);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewFileRights,
    ::testing::Values(NewFileCase{"Umask022", false, 022, NewContent::Unnamed},
                      NewFileCase{"Umask077", false, 077, NewContent::Unnamed},
                      NewFileCase{"Umask002Named", false, 002, NewContent::Named},
                      NewFileCase{"FoldersDefaultAcl", true, 022, NewContent::Unnamed},
                      NewFileCase{"FoldersDefaultAclNamed", true, 077, NewContent::Named}),
    [](const auto& info) { return std::string(info.param.name); });

// Hard links: every name shows the new content.

class HardLinks : public ::testing::TestWithParam<Writer> {};

// Replacing the file would leave copy.xls on the old content, so WriteFile must write in place and
// the link count stay 2.
TEST_P(HardLinks, StayOneFileWithTheNewContent) {
    TempDir dir;
    const fs::path folder = dir / "folder";
    fs::create_directory(folder);
    const fs::path path = folder / "table.xls";
    const fs::path other = folder / "copy.xls";
    WriteAll(path, kOld);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    if (geteuid() == 0 && GetParam() == Writer::Owner) {
        ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    const ino_t before = StatusOf(path).st_ino;
    const auto result = GetParam() == Writer::Root
                            ? std::optional(WriteNew(path))
                            : RunUnprivileged([&] { return WriteNew(path); });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, "no error");
    EXPECT_EQ(ReadAll(path), kNew);
    EXPECT_EQ(ReadAll(other), kNew);
    EXPECT_EQ(StatusOf(path).st_ino, before);
    EXPECT_EQ(StatusOf(path).st_nlink, 2u);
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"copy.xls", "table.xls"}));
}

INSTANTIATE_TEST_SUITE_P(Writers, HardLinks, ::testing::Values(Writer::Root, Writer::Owner),
                         [](const auto& info) {
                             return info.param == Writer::Root ? "Root" : "Owner";
                         });

// The filler writes 2000 bytes, then throws; the old content must survive, and ErrorOf gives only
// the message because runtime_error is no InOutError.
TEST(HardLinkedFile, ExceptionWhileFillingLeavesBothNamesAsTheyWere) {
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, kOld);
    ASSERT_EQ(link(path.c_str(), (dir / "copy.xls").c_str()), 0);
    EXPECT_EQ(ErrorOf([&] {
                  WriteFile(path.string(), [](ByteOutput& out) {
                      out.Write(kNew.substr(0, 2000));
                      throw std::runtime_error("stopped by the test");
                  });
              }),
              "stopped by the test");
    EXPECT_EQ(ReadAll(path), kOld);
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"copy.xls", "table.xls"}));
}

// After 200000 bytes are replaced by five, st_blocks (512-byte units) must fit in one st_blksize,
// so the file was cut to its new length; with a 4096-byte st_blksize that is at most 8 blocks.
TEST(HardLinkedFile, ShorterContentKeepsNoRoomBeyondItsEnd) {
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, std::string(200000, 'o'));
    ASSERT_EQ(link(path.c_str(), (dir / "copy.xls").c_str()), 0);
    WriteFile(path.string(), [](ByteOutput& out) { out.Write("new\r\n"); });
    EXPECT_EQ(ReadAll(dir / "copy.xls"), "new\r\n");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_LE(status.st_blocks * 512, status.st_blksize) << "the old content's room is kept";
}

TEST(HardLinkedFile, ConcurrentWritersLeaveOneCompleteOutput) {
    TempDir dir;
    const fs::path path = dir / "table.xls";
    WriteAll(path, kOld);
    ASSERT_EQ(link(path.c_str(), (dir / "copy.xls").c_str()), 0);
    // Writer n writes 50 + 40 n lines: 50 for writer 0, 810 for writer 19.
    constexpr int kWriters = 20;
    // Outputs of different lengths, so that one writer's cut would show in another's.
    const auto output = [](int writer) {
        const std::string word = std::string("w") + std::to_string(writer);
        return Lines(word.c_str(), 50 + 40 * writer);
    };
    const std::vector<int> codes = RunTogether(kWriters, [&](int writer) {
        const std::string text = output(writer);
        try {
            WriteFile(path.string(), [&](ByteOutput& out) {
                for (std::size_t at = 0; at < text.size(); at += 500) {
                    out.Write(std::string_view(text).substr(at, 500));
                }
            });
        } catch (...) {
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(codes, std::vector<int>(kWriters, 0)) << "every writer ends with status 0";
    const std::string result = ReadAll(path);
    // WhoseOutput gives the index of the writer whose whole output the file holds, or a negative
    // value when it matches none.
    const int matching = WhoseOutput(result, kWriters, output);
    EXPECT_GE(matching, 0) << "the file is no writer's output:\n" << result.substr(0, 200);
    EXPECT_EQ(ReadAll(dir / "copy.xls"), result);
}

// On a disk: tmpfs reads a page that is just being written as a hole, so its readers can
// catch zeros whatever the writer does.
TEST(HardLinkedFile, ReadersDuringConcurrentWritersNeverSeeANulByte) {
    TempDir dir(fs::current_path()); // the build tree, a disk even where /tmp is in memory
    struct statfs where {};
    ASSERT_EQ(statfs(dir.Path().c_str(), &where), 0);
    if (where.f_type == TMPFS_MAGIC) {
        GTEST_SKIP() << "the build tree is on tmpfs";
    }
    const fs::path path = dir / "table.xls";
    WriteAll(path, "OLD\r\n");
    ASSERT_EQ(link(path.c_str(), (dir / "copy.xls").c_str()), 0);
    constexpr int kWriters = 50;
    constexpr int kRounds = 100; // enough writes that a cut inside the content shows its zeros
    // Lengths that grow and shrink the file from one writer to the next.
    const auto output = [](int writer) {
        const std::string name = 'w' + std::to_string(writer);
        // Writer n writes 20 + 97 (n mod 7) lines, from 20 up to 602, so successive writers
        // lengthen and shorten the file.
        return Lines(name.c_str(), 20 + 97 * (writer % 7));
    };
    // A start gate: each child blocks reading one byte, and once every process has closed the
    // write end, all children see end-of-file at once.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // While any write end stays open, the read below cannot end.
            close(gate[1]);
            char byte;
            (void)!read(gate[0], &byte, 1);
            const std::string text = output(writer);
            try {
                for (int round = 0; round < kRounds; ++round) {
                    WriteFile(path.string(), [&](ByteOutput& out) { out.Write(text); });
                }
            } catch (...) {
                // _exit skips the exit handlers and stdio buffers that the child copied from the
                // parent.
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    // The readers start once every writer is forked (no thread lives across a fork).
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> withNul{0};
    std::vector<std::thread> readers;
    readers.reserve(4);
    for (int reader = 0; reader < 4; ++reader) {
        readers.emplace_back([&, reader] { // its own copy: the loop's variable ends first
            while (writing) {
                // Even readers read the first name and odd ones the hard link, so both names of
                // the inode are watched.
                const std::string content = ReadAll(reader % 2 == 0 ? path : dir / "copy.xls");
                ++reads;
                withNul += content.find('\0') != std::string::npos;
            }
        });
    }
    close(gate[0]);
    close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Readers stop only after every child is reaped, so they span all 5000 writes.
    writing = false;
    for (std::thread& reader : readers) {
        reader.join();
    }
    std::printf("%d reads during %d writes\n", reads.load(), kWriters * kRounds);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(withNul, 0) << "reads with a NUL byte";
    const std::string result = ReadAll(path);
    EXPECT_GE(WhoseOutput(result, kWriters, output), 0) << "the file is no writer's output:\n"
                                                        << result.substr(0, 200);
}

// Owner and group.

TEST(WriteFile, GroupMemberKeepsTheOwnerByWritingInPlace) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the file and the writer different users";
    }
    TempDir dir;
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    // Without the sticky bit the writer may create and rename names here, so replacing the file is
    // possible; keeping root as owner still requires writing in place.
    fs::permissions(folder, fs::perms::all); // world-writable, not sticky
    const fs::path path = folder / "table.xls";
    WriteAll(path, kOld);
    ASSERT_EQ(chown(path.c_str(), 0, kNogroup), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    const ino_t before = StatusOf(path).st_ino;
    // daemon (1), a member of nogroup.
    const auto result = RunAs(1, 1, {kNogroup}, [&] { return WriteNew(path); });
    ASSERT_TRUE(result.has_value()) << "cannot become daemon";
    EXPECT_EQ(*result, "no error");
    EXPECT_EQ(ReadAll(path), kNew);
    const struct stat after = StatusOf(path);
    // Same inode, owner, group and bits show the file was written into, not replaced by one the
    // writer would own.
    EXPECT_EQ(after.st_ino, before);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(after.st_gid, kNogroup);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"table.xls"});
}

// A full disk, where the old file can only be written in place.

// A small tmpfs mounted over a folder; unmounted at the end.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, std::size_t bytes) : at_(at) {
        fs::create_directory(at);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        // The mount can fail; Mounted reports it, and the destructor then does nothing.
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            // MNT_DETACH unmounts lazily, so the mount goes even if a file in it is still open.
            umount2(at_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }

    // Fills it up, then frees free bytes again (whole pages).
    void LeaveFree(std::size_t free) {
        const fs::path filler = at_ / "filler";
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const std::string block(4096, 'f');
        off_t size = 0;
        // Writes whole 4096-byte pages until a write falls short, that is, until the tmpfs is
        // full; size counts only complete pages.
        while (write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
            size += static_cast<off_t>(block.size());
        }
        // Truncating gives free bytes back: 8192 frees the last two full pages.
        EXPECT_EQ(ftruncate(fd, size - static_cast<off_t>(free)), 0);
        close(fd);
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

struct FullDiskCase {
    const char* name;
    // Lines gets newBytes / 15 lines, e.g. 4000 for 60000.
    std::size_t newBytes;
    const char* error;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, InPlaceWriteKeepsTheOldContentWhenTheNewOneDoesNotFit) {
    const FullDiskCase& c = GetParam();
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting the small tmpfs needs root";
    }
    TempDir dir;
    SmallDisk disk(dir / "disk", std::size_t{256} * 1024);
    if (!disk.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const fs::path folder = dir / "disk" / "locked";
    fs::create_directory(folder);
    const fs::path path = folder / "table.xls";
    WriteAll(path, kOld);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    // The folder becomes 0755 and stays root's, so the unprivileged writer can write the 0666 file
    // but create no name beside it; in place is the only way.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    disk.LeaveFree(8192);
    const std::string content = Lines("new", static_cast<int>(c.newBytes / 15));
    const auto result = RunUnprivileged([&] {
        return ErrorOf([&] {
            WriteFile(path.string(), [&](ByteOutput& out) {
                for (std::size_t at = 0; at < content.size(); at += 1000) {
                    out.Write(std::string_view(content).substr(at, 1000));
                }
            });
        });
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.error);
    // A failed write must leave the old content whole, a successful one the new content.
    EXPECT_EQ(ReadAll(path), std::string(c.error) == "no error" ? content : kOld);
    EXPECT_EQ(Entries(folder), std::set<std::string>{"table.xls"});
}

// The failing case expects code 28 with the message for other failures; the other two must
// succeed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FullDisk,
    ::testing::Values(FullDiskCase{"LongerContentDoesNotFit", 60000, "28 E/A-Fehler 28"},
                      FullDiskCase{"ShorterContentFits", 4500, "no error"},
                      FullDiskCase{"LongerContentWithinTheFreeRoomFits", 15000, "no error"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qz::platform

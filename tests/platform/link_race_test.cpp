// Another user swaps the exported name between a file of theirs and links to root's files
// in a loop while root exports to it, in a sticky folder that everyone may write: no file
// outside the folder is ever written or created. Prints the counts.
#include "platform/file_output.h"

#include "tests/support/child.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::kNobody;
using testing_support::ReadAll;
using testing_support::TempDir;
using testing_support::WriteAll;

struct Kept {
    fs::path path;
    std::string content;
    struct stat status {};
};

Kept Keep(const fs::path& path) {
    Kept kept{path, ReadAll(path)};
    stat(path.c_str(), &kept.status);
    return kept;
}

bool Unchanged(const Kept& kept) {
    struct stat now {};
    return stat(kept.path.c_str(), &now) == 0 && ReadAll(kept.path) == kept.content &&
           now.st_ino == kept.status.st_ino && now.st_mode == kept.status.st_mode &&
           now.st_uid == kept.status.st_uid && now.st_size == kept.status.st_size &&
           now.st_mtim.tv_sec == kept.status.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == kept.status.st_mtim.tv_nsec;
}

TEST(LinkRace, ASwappedLinkNeverLeadsRootsExportOutOfTheFolder) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to export while another user swaps the name";
    }
    TempDir dir;
    const fs::path sticky = dir / "shared";
    const fs::path outside = dir / "root";
    fs::create_directory(sticky);
    fs::create_directory(outside);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    ASSERT_EQ(chmod(outside.c_str(), 0755), 0);
    WriteAll(outside / "secret", "root's secret\n");
    ASSERT_EQ(chmod((outside / "secret").c_str(), 0600), 0);
    WriteAll(outside / "linked", "root's file with two names\n");
    fs::create_hard_link(outside / "linked", outside / "linked-too");
    const std::array kept{Keep(outside / "secret"), Keep(outside / "linked"),
                          Keep(outside / "linked-too")};
    // Where a link would have the export create a file of root's.
    const std::array<fs::path, 3> aims{outside / "secret", outside / "linked", outside / "new"};

    // The name is the other user's to begin with, and stays theirs: root's export keeps the
    // owner of a file it replaces, so the other user can go on swapping.
    WriteAll(sticky / "table.xls", "nobody's\n");
    ASSERT_EQ(chown((sticky / "table.xls").c_str(), kNobody, kNobody), 0);
    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            _exit(1);
        }
        const std::string name = (sticky / "table.xls").string();
        const std::string file = (sticky / "file.tmp").string();
        const std::string link = (sticky / "link.tmp").string();
        for (unsigned i = 0;; ++i) {
            const fs::path& aim = aims[i % aims.size()];
            if (i % 2 == 0) {
                const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                if (fd >= 0) {
                    close(fd);
                }
                rename(file.c_str(), name.c_str());
            } else {
                unlink(link.c_str());
                if (symlink(aim.c_str(), link.c_str()) == 0) {
                    rename(link.c_str(), name.c_str());
                }
            }
        }
    }
    constexpr int kExports = 3000;
    int written = 0;
    int refused = 0;
    for (int i = 0; i < kExports; ++i) {
        try {
            WriteFile((sticky / "table.xls").string(),
                      [](ByteOutput& out) { out.Write("root's export\r\n"); });
            ++written;
        } catch (const InOutError&) {
            ++refused;
        }
    }
    kill(swapper, SIGKILL);
    int status = 0;
    waitpid(swapper, &status, 0);
    int changed = 0;
    for (const Kept& file : kept) {
        changed += Unchanged(file) ? 0 : 1;
        EXPECT_TRUE(Unchanged(file)) << file.path;
    }
    const bool created = fs::exists(outside / "new");
    changed += created ? 1 : 0;
    EXPECT_FALSE(created) << "a file created outside the folder";
    std::printf("%d exports raced a swapping link: %d written, %d refused; files outside the "
                "folder changed: %d\n",
                kExports, written, refused, changed);
    EXPECT_GT(written, 0) << "the swaps left no export through";
}

} // namespace
} // namespace qz::platform

// The export file, byte for byte, and its input/output errors.
#include "export/distribution_file.h"

#include "probability/number_text.h"

#include "tests/support/child.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::RunUnprivileged;
using testing_support::TempDir;
using testing_support::WriteAll;

// The reference example: one W4 after "Verteilung" with maximum 5, "," as separator.
const std::string kOneW4MaxFive = "W4\tW6\tW8\tW10\tW12\tW20\r\n"
                                  "1\t0\t0\t0\t0\t0\t\r\n"
                                  "k:\tP(X>k):\r\n"
                                  "0\t1\r\n"
                                  "1\t0,75\r\n"
                                  "2\t0,5\r\n"
                                  "3\t0,25\r\n"
                                  "4\t0,25\r\n"
                                  "5\t0,1875\r\n";
const CumulativeCounts kOneW4{1, 1, 1, 1, 1, 1};
const std::vector<double> kOneW4Table{1, 0.75, 0.5, 0.25, 0.25, 0.1875};

std::size_t OpenDescriptorCount() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// The InOutError that f throws, as "number message"; "no error" when it throws none.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const InOutError& error) {
        return std::to_string(error.Code()) + " " + error.what();
    }
    return "no error";
}

class ExportTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ExportTest, OneW4MaxFiveByteForByte) {
    const auto path = dir / "w4.xls";
    WriteDistributionFile(path.string(), kOneW4, kOneW4Table, ',');
    EXPECT_EQ(ReadAll(path), kOneW4MaxFive);
}

TEST_F(ExportTest, EmptyTableGivesThreeLines) {
    const auto path = dir / "empty.xls";
    WriteDistributionFile(path.string(), CumulativeCounts{}, {}, ',');
    EXPECT_EQ(ReadAll(path), "W4\tW6\tW8\tW10\tW12\tW20\r\n"
                             "0\t0\t0\t0\t0\t0\t\r\n"
                             "k:\tP(X>k):\r\n");
}

TEST_F(ExportTest, DiceRowHoldsTheCountOfEachType) {
    const auto path = dir / "pool.xls";
    // 1 W4, 1 W6, 2 W8, 3 W10, 0 W12, 2 W20; empty pool rows read 0.
    WriteDistributionFile(path.string(), CumulativeCounts{1, 2, 4, 7, 7, 9},
                          std::vector<double>{0, 0}, ',');
    EXPECT_EQ(ReadAll(path), "W4\tW6\tW8\tW10\tW12\tW20\r\n"
                             "1\t1\t2\t3\t0\t2\t\r\n"
                             "k:\tP(X>k):\r\n"
                             "0\t0\r\n"
                             "1\t0\r\n");
}

TEST_F(ExportTest, PointAsSeparator) {
    const auto path = dir / "point.xls";
    WriteDistributionFile(path.string(), kOneW4, kOneW4Table, '.');
    std::string expected = kOneW4MaxFive;
    for (auto& c : expected) {
        if (c == ',') {
            c = '.';
        }
    }
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_NE(ReadAll(path).find("1\t0.75\r\n"), std::string::npos);
}

TEST_F(ExportTest, RowsAreProbabilityTextsOfTheStoredDoubles) {
    const auto path = dir / "texts.xls";
    const std::vector<double> table{1.0 / 3, 0.00001, 0.9999999999999999, 6.103515625e-5};
    WriteDistributionFile(path.string(), kOneW4, table, ',');
    const std::string bytes = ReadAll(path);
    EXPECT_NE(bytes.find("\r\n0\t0,333333333333333\r\n1\t1E-5\r\n2\t1\r\n3\t6,103515625E-5\r\n"),
              std::string::npos)
        << bytes;
}

TEST_F(ExportTest, HundredAndOneRows) {
    const auto path = dir / "long.xls";
    WriteDistributionFile(path.string(), kOneW4, std::vector<double>(101, 0.5), ',');
    const std::string bytes = ReadAll(path);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) {
        ++lines;
    }
    EXPECT_EQ(lines, 104u);
    EXPECT_TRUE(bytes.ends_with("\r\n100\t0,5\r\n"));
}

TEST_F(ExportTest, ReplacesALongerFileWithoutRemainder) {
    const auto path = dir / "old.xls";
    WriteAll(path, std::string(100000, 'x'));
    WriteDistributionFile(path.string(), kOneW4, kOneW4Table, ',');
    EXPECT_EQ(ReadAll(path), kOneW4MaxFive);
}

TEST_F(ExportTest, CreatesWithMode0666LessTheUmask) {
    const mode_t saved = umask(022);
    WriteDistributionFile((dir / "a.xls").string(), kOneW4, kOneW4Table, ',');
    umask(0);
    WriteDistributionFile((dir / "b.xls").string(), kOneW4, kOneW4Table, ',');
    umask(saved);
    struct stat a = {};
    struct stat b = {};
    ASSERT_EQ(stat((dir / "a.xls").c_str(), &a), 0);
    ASSERT_EQ(stat((dir / "b.xls").c_str(), &b), 0);
    EXPECT_EQ(a.st_mode & 07777, 0644u);
    EXPECT_EQ(b.st_mode & 07777, 0666u);
}

TEST_F(ExportTest, DescriptorGivesTheSameBytes) {
    const auto path = dir / "fd.out";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    platform::DescriptorOutput out(fd);
    WriteDistribution(out, kOneW4, kOneW4Table, ProbabilityEntries(','));
    close(fd);
    EXPECT_EQ(ReadAll(path), kOneW4MaxFive);
}

TEST_F(ExportTest, FormatterSeamChangesOnlyTheSecondField) {
    const auto path = dir / "seam.xls";
    std::vector<double> seen;
    WriteDistributionFile(path.string(), kOneW4, kOneW4Table, [&](double entry) {
        seen.push_back(entry);
        return "<" + std::to_string(seen.size()) + ">";
    });
    EXPECT_EQ(seen, kOneW4Table);
    EXPECT_EQ(ReadAll(path), "W4\tW6\tW8\tW10\tW12\tW20\r\n1\t0\t0\t0\t0\t0\t\r\nk:\tP(X>k):\r\n"
                             "0\t<1>\r\n1\t<2>\r\n2\t<3>\r\n3\t<4>\r\n4\t<5>\r\n5\t<6>\r\n");
}

TEST_F(ExportTest, FolderWithoutWriteAccessIsDenied) {
    const auto locked = dir / "locked";
    fs::create_directory(locked);
    WriteAll(locked / "old.xls", "old content");
    fs::permissions(locked / "old.xls",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const auto result = RunUnprivileged([&] {
        return ErrorOf([&] {
                   WriteDistributionFile((locked / "new.xls").string(), kOneW4, kOneW4Table, ',');
               }) +
               "|" + ErrorOf([&] {
                   WriteDistributionFile((locked / "old.xls").string(), kOneW4, kOneW4Table, ',');
               });
    });
    if (!result) {
        GTEST_SKIP() << "running as root and cannot drop privileges to nobody (uid/gid "
                        "65534) in a child process, so file modes would not stop the write";
    }
    EXPECT_EQ(*result, std::to_string(EACCES) + " Dateizugriff verweigert|" +
                           std::to_string(EACCES) + " Dateizugriff verweigert");
    EXPECT_FALSE(fs::exists(locked / "new.xls"));          // nothing written
    EXPECT_EQ(ReadAll(locked / "old.xls"), "old content"); // an existing file unchanged
}

TEST_F(ExportTest, MissingFolderIsAnInvalidFileName) {
    const auto path = dir / "no such folder" / "x.xls";
    EXPECT_EQ(ErrorOf([&] { WriteDistributionFile(path.string(), kOneW4, kOneW4Table, ','); }),
              std::to_string(ENOENT) + " Ungültiger Dateiname");
    EXPECT_FALSE(fs::exists(dir / "no such folder"));
}

TEST_F(ExportTest, PathBelowAPlainFileIsAnInvalidFileName) {
    WriteAll(dir / "plain", "plain");
    const auto path = dir / "plain" / "x.xls";
    EXPECT_EQ(ErrorOf([&] { WriteDistributionFile(path.string(), kOneW4, kOneW4Table, ','); }),
              std::to_string(ENOTDIR) + " Ungültiger Dateiname");
    EXPECT_EQ(ReadAll(dir / "plain"), "plain");
}

TEST_F(ExportTest, EmptyPathIsAnInvalidFileName) {
    EXPECT_EQ(ErrorOf([&] { WriteDistributionFile("", kOneW4, kOneW4Table, ','); }),
              std::to_string(ENOENT) + " Ungültiger Dateiname");
}

TEST_F(ExportTest, FolderAsFileIsAccessDenied) {
    EXPECT_EQ(
        ErrorOf([&] { WriteDistributionFile(dir.Path().string(), kOneW4, kOneW4Table, ','); }),
        std::to_string(EISDIR) + " Dateizugriff verweigert");
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(ExportTest, FullDiskGivesIoError28) {
    ASSERT_TRUE(fs::exists("/dev/full"));
    EXPECT_EQ(ErrorOf([&] { WriteDistributionFile("/dev/full", kOneW4, kOneW4Table, ','); }),
              "28 E/A-Fehler 28");
    EXPECT_EQ(ErrorOf([&] { WriteDistributionFile("/dev/full", CumulativeCounts{}, {}, ','); }),
              "28 E/A-Fehler 28");
}

TEST_F(ExportTest, FullDiskThroughADescriptor) {
    const int fd = open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    platform::DescriptorOutput out(fd);
    EXPECT_EQ(
        ErrorOf([&] { WriteDistribution(out, kOneW4, kOneW4Table, ProbabilityEntries(',')); }),
        "28 E/A-Fehler 28");
    close(fd);
}

TEST_F(ExportTest, ClosedDescriptorIsAnOtherError) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    close(fds[1]);
    platform::DescriptorOutput out(fds[1]);
    EXPECT_EQ(
        ErrorOf([&] { WriteDistribution(out, kOneW4, kOneW4Table, ProbabilityEntries(',')); }),
        std::to_string(EBADF) + " E/A-Fehler " + std::to_string(EBADF));
}

TEST_F(ExportTest, TooManyOpenFiles) {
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
        while (dup(0) >= 0) {
        }
        const std::string result =
            ErrorOf([&] { WriteDistributionFile(path, kOneW4, kOneW4Table, ','); });
        const ssize_t written = write(pipeFds[1], result.data(), result.size());
        _exit(written > 0 ? 0 : 1);
    }
    close(pipeFds[1]);
    char buffer[256];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)),
              std::to_string(EMFILE) + " Zu viele geöffnete Dateien");
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ExportTest, FileIsReleasedOnEveryPath) {
    const std::size_t before = OpenDescriptorCount();
    WriteDistributionFile((dir / "ok.xls").string(), kOneW4, kOneW4Table, ',');
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_THROW(WriteDistributionFile("/dev/full", kOneW4, kOneW4Table, ','), InOutError);
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_THROW(WriteDistributionFile((dir / "none" / "x").string(), kOneW4, kOneW4Table, ','),
                 InOutError);
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_THROW(WriteTextFile((dir / "body.txt").string(),
                               [](TextOutput&) { throw std::runtime_error("body"); }),
                 std::runtime_error);
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(ExportTest, TextFileWritesLinesWithCrLf) {
    const auto path = dir / "lines.txt";
    WriteTextFile(path.string(), [](TextOutput& out) {
        out.Write("a\tb");
        out.WriteLine("");
        out.WriteLine("c");
    });
    EXPECT_EQ(ReadAll(path), "a\tb\r\nc\r\n");
}

} // namespace
} // namespace qz

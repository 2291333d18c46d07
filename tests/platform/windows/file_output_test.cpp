// The Windows room: whole files through the Win32 API with a safe replacement, the error
// codes and their messages, and descriptors written byte for byte. Runs on Windows and
// under wine.
#include "platform/file_output.h"
#include "platform/locale.h"
#include "platform/windows/error_kind.h"

#include "probability/number_text.h"

#include <gtest/gtest.h>

#include "platform/windows/windows_api.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so CR LF pairs come back unchanged.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes in binary mode over any existing content; the temporary stream closes at the
// end of the statement, before the test goes on to open the file.
void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Copies the path's UTF-8 bytes into a std::string, the form WriteFile takes; a std::u8string does
// not convert to std::string by itself.
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    // The static counter and the process ID together give each TempFolder its own name, also when
    // several test processes run side by side.
    TempFolder() {
        static int counter = 0;
        path_ = fs::temp_directory_path() / ("qz_test_" + std::to_string(GetCurrentProcessId()) +
                                             "_" + std::to_string(++counter));
        fs::create_directories(path_);
    }
    // Attributes are set back to normal first, so that a file a test made read-only does not stop
    // remove_all.
    ~TempFolder() {
        // Only error-code overloads are used, so the destructor never throws, even when a file is
        // still held open.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // fs::u8path reads the name as UTF-8, so names with umlauts such as "Würfel Größe.xls" reach
    // the file system intact.
    fs::path operator/(const std::string& name) const { return path_ / fs::u8path(name); }

    // The names in the folder, to see that no temporary file is left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Not recursive, and in whatever order the file system returns; tests that expect more
        // than one name sort before comparing.
        for (const auto& entry : fs::directory_iterator(path_)) {
            names.push_back(Utf8(entry.path().filename()));
        }
        return names;
    }

private:
    fs::path path_;
};

// Tabs, CR LF line ends and a comma as decimal mark: any newline translation or added byte shows
// in the byte-for-byte comparisons.
const std::string kContent = "W4\tW6\r\n1\t0\t\r\nk:\tP(X>k):\r\n0\t1\r\n1\t0,75\r\n";

// Two writes split at byte 10, inside the second line, so the writer must join the pieces of
// separate Write calls.
void WriteContent(ByteOutput& out) {
    out.Write(kContent.substr(0, 10));
    out.Write(kContent.substr(10));
}

// The InOutError that f throws, as "kind code message"; "no error" when it throws none.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const InOutError& error) {
        // The kind is printed as its underlying number, so expected strings such as "3 5
        // Dateizugriff verweigert" depend on the order of FailureKind's enumerators.
        return std::to_string(static_cast<int>(error.Kind())) + " " + std::to_string(error.Code()) +
               " " + error.what();
    }
    return "no error";
}

// A Win32 code, the kind it must map to and the message an InOutError of that kind and code must
// give; name becomes the test's suffix.
struct CodeCase {
    const char* name;
    unsigned long code;
    FailureKind kind;
    const char* message;
};

class Win32ErrorKind : public testing::TestWithParam<CodeCase> {};

// Codes without a kind of their own map to Other, whose message is "E/A-Fehler" and the code, e.g.
// ERROR_DISK_FULL gives "E/A-Fehler 112".
TEST_P(Win32ErrorKind, MapsToTheMessageTable) {
    EXPECT_EQ(KindOfWin32Error(GetParam().code), GetParam().kind);
    const InOutError error(GetParam().kind, static_cast<int>(GetParam().code));
    EXPECT_STREQ(error.what(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Win32ErrorKind,
    testing::Values(
        CodeCase{"FileNotFound", ERROR_FILE_NOT_FOUND, FailureKind::FileNotFound,
                 "Datei nicht gefunden"},
        CodeCase{"PathNotFound", ERROR_PATH_NOT_FOUND, FailureKind::PathNotFound,
                 "Ungültiger Dateiname"},
        CodeCase{"TooManyOpenFiles", ERROR_TOO_MANY_OPEN_FILES, FailureKind::TooManyOpenFiles,
                 "Zu viele geöffnete Dateien"},
        CodeCase{"AccessDenied", ERROR_ACCESS_DENIED, FailureKind::AccessDenied,
                 "Dateizugriff verweigert"},
        CodeCase{"SharingViolation", ERROR_SHARING_VIOLATION, FailureKind::Other, "E/A-Fehler 32"},
        CodeCase{"DiskFull", ERROR_DISK_FULL, FailureKind::Other, "E/A-Fehler 112"},
        CodeCase{"InvalidName", ERROR_INVALID_NAME, FailureKind::Other, "E/A-Fehler 123"}),
    [](const auto& info) { return std::string(info.param.name); });

// The only name left in the folder must be the target, so no temporary file stays beside it after
// the write.
TEST(WindowsWriteFile, CreatesTheFileWithExactlyTheBytes) {
    TempFolder folder;
    const fs::path path = folder / "verteilung.xls";
    WriteFile(Utf8(path), WriteContent);
    EXPECT_EQ(ReadAll(path), kContent); // CR LF as written, nothing added
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"verteilung.xls"});
}

// The 5000-byte old file is replaced by the shorter content, so no tail of 'x' bytes may remain.
TEST(WindowsWriteFile, ReplacesALongerFileWhole) {
    TempFolder folder;
    const fs::path path = folder / "alt.xls";
    WriteAll(path, std::string(5000, 'x'));
    WriteFile(Utf8(path), WriteContent);
    EXPECT_EQ(ReadAll(path), kContent);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"alt.xls"});
}

TEST(WindowsWriteFile, TakesAUtf8PathWithUmlauts) {
    TempFolder folder;
    const fs::path path = folder / "Würfel Größe.xls";
    WriteFile(Utf8(path), WriteContent);
    EXPECT_EQ(ReadAll(path), kContent);
}

// The missing folder gives ERROR_PATH_NOT_FOUND (3), reported with the message for an invalid file
// name, and nothing appears in the parent folder.
TEST(WindowsWriteFile, MissingFolderIsAnInvalidFileName) {
    TempFolder folder;
    const fs::path path = folder / "fehlt" / "x.xls";
    EXPECT_EQ(ErrorOf([&] { WriteFile(Utf8(path), WriteContent); }), "1 3 Ungültiger Dateiname");
    EXPECT_TRUE(folder.Names().empty());
}

// The read-only attribute makes the write fail with ERROR_ACCESS_DENIED (5); the old bytes stay
// and no temporary is left.
TEST(WindowsWriteFile, ReadOnlyFileIsAccessDeniedAndStaysUnchanged) {
    TempFolder folder;
    const fs::path path = folder / "schreibgeschuetzt.xls";
    WriteAll(path, "old");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ErrorOf([&] { WriteFile(Utf8(path), WriteContent); }), "3 5 Dateizugriff verweigert");
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"schreibgeschuetzt.xls"});
}

TEST(WindowsWriteFile, FolderAsFileNameIsAccessDenied) {
    TempFolder folder;
    fs::create_directory(folder / "ordner.xls");
    EXPECT_EQ(ErrorOf([&] { WriteFile(Utf8(folder / "ordner.xls"), WriteContent); }),
              "3 5 Dateizugriff verweigert");
}

// A handle shared for reading only blocks both replacing and writing, so ERROR_SHARING_VIOLATION
// (32) comes back under the Other kind and the file keeps "old".
TEST(WindowsWriteFile, FileHeldWithoutWriteSharingGivesErrorThirtyTwo) {
    TempFolder folder;
    const fs::path path = folder / "offen.xls";
    WriteAll(path, "old");
    // Another program has the file open and lets others read it only.
    const HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ErrorOf([&] { WriteFile(Utf8(path), WriteContent); }), "4 32 E/A-Fehler 32");
    // Closed before reading, so the check sees the file as the writer left it.
    CloseHandle(other);
    EXPECT_EQ(ReadAll(path), "old");
}

// Without FILE_SHARE_DELETE the writer has to write the file in place; the 5000 'x' bytes must be
// cut back to kContent's length and no temporary remains.
TEST(WindowsWriteFile, FileHeldWithReadAndWriteSharingIsWrittenInPlace) {
    TempFolder folder;
    const fs::path path = folder / "geteilt.xls";
    WriteAll(path, std::string(5000, 'x'));
    // Another program reads it and lets others read and write, but not remove it: it cannot
    // be replaced, but it can be written.
    const HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ErrorOf([&] { WriteFile(Utf8(path), WriteContent); }), "no error");
    CloseHandle(other);
    EXPECT_EQ(ReadAll(path), kContent);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"geteilt.xls"});
}

// 246 'n' plus ".xls" makes 250 characters; the first round creates the file and the second
// replaces it, so the longer temporary name beside it must work in both cases.
TEST(WindowsWriteFile, NameOfTwoHundredAndFiftyCharactersIsWritten) {
    TempFolder folder;
    const std::string name = std::string(246, 'n') + ".xls";
    for (const bool exists : {false, true}) {
        EXPECT_EQ(ErrorOf([&] { WriteFile(Utf8(folder / name), WriteContent); }), "no error")
            << (exists ? "replaced" : "created");
        EXPECT_EQ(ReadAll(folder / name), kContent);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
    }
}

// Writing neu.xls removes only the leftover whose whole name has the writer's form for that
// target; each kept name breaks the form in one way: a missing part, another target, a non-digit
// or an added suffix.
TEST(WindowsWriteFile, LeftoverOfAWriterThatNoLongerRunsIsRemoved) {
    TempFolder folder;
    // Process IDs are multiples of four: this one never runs.
    WriteAll(folder / "~qz~neu.xls.4294967295-1.1.tmp", "left by a kill");
    // Kept: a name not all of the writer's form, or made for another file.
    const std::vector<std::string> kept{
        "~qz.4294967295-1.1.tmp", "~qz~andere.xls.4294967295-1.1.tmp",
        "~qz~neu.xls.4294967295-x1.1.tmp", "~qz.notours.tmp", "~qz~neu.xls.4294967295-1.1.tmp.bak"};
    for (const std::string& name : kept) {
        WriteAll(folder / name, "someone else's");
    }
    WriteFile(Utf8(folder / "neu.xls"), WriteContent);
    // Directory order is not fixed, so both lists are sorted before comparing.
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    expected.emplace_back("neu.xls");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// While the filler runs, the folder holds only the new-content file; opening it for reading must
// succeed, while opening it for writing must fail with ERROR_SHARING_VIOLATION.
TEST(WindowsWriteFile, OthersMayReadButNotWriteWhileItIsWritten) {
    TempFolder folder;
    const fs::path path = folder / "neu.xls";
    DWORD readOpen = 0;
    DWORD writeOpen = 0;
    WriteFile(Utf8(path), [&](ByteOutput& out) {
        // Something is written first, so the opens are tried on a partly filled file.
        out.Write("partial");
        std::vector<std::string> names = folder.Names();
        ASSERT_EQ(names.size(), 1u); // the new content, beside the target
        const fs::path open = folder / names[0];
        const HANDLE reader =
            CreateFileW(open.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Zero stands for success; otherwise the error CreateFileW left.
        readOpen = reader != INVALID_HANDLE_VALUE ? 0 : GetLastError();
        if (reader != INVALID_HANDLE_VALUE) {
            CloseHandle(reader);
        }
        const HANDLE writer =
            CreateFileW(open.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        writeOpen = writer != INVALID_HANDLE_VALUE ? 0 : GetLastError();
        if (writer != INVALID_HANDLE_VALUE) {
            CloseHandle(writer);
        }
        out.Write(" rest");
    });
    EXPECT_EQ(readOpen, 0u);
    EXPECT_EQ(writeOpen, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadAll(path), "partial rest");
}

// An InOutError from the filler reaches the caller with its kind and code, and a
// std::runtime_error keeps its type; either way the old file keeps "old" and no new or temporary
// name remains.
TEST(WindowsWriteFile, FailureWhileFillingLeavesTheOldFileAndNoTemporary) {
    TempFolder folder;
    const fs::path existing = folder / "alt.xls";
    WriteAll(existing, "old");
    const auto failing = [](ByteOutput& out) {
        out.Write("new");
        throw InOutError(FailureKind::Other, 112);
    };
    EXPECT_EQ(ErrorOf([&] { WriteFile(Utf8(existing), failing); }), "4 112 E/A-Fehler 112");
    EXPECT_EQ(ReadAll(existing), "old");
    EXPECT_THROW(
        WriteFile(Utf8(folder / "neu.xls"), [](ByteOutput&) { throw std::runtime_error("stop"); }),
        std::runtime_error);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"alt.xls"});
}

// The file's identity and number of names.
BY_HANDLE_FILE_INFORMATION InformationOf(const fs::path& path) {
    // Zero-initialised, so a failed open yields all zeros.
    BY_HANDLE_FILE_INFORMATION information{};
    // Asking only for attributes with every sharing mode lets the open succeed while other handles
    // hold the file.
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        GetFileInformationByHandle(file, &information);
        CloseHandle(file);
    }
    return information;
}

struct LinkCase {
    const char* name;
    // Old sizes of 5000 and 3 bytes make the new content both shorter and longer than the old.
    std::size_t oldBytes;
};

class WindowsHardLinks : public testing::TestWithParam<LinkCase> {};

// A file with a second hard link must keep its file index and both names, so it is written in
// place; both names then show the new bytes, and a longer old file must be cut.
TEST_P(WindowsHardLinks, StayOneFileWithTheNewContent) {
    TempFolder folder;
    const fs::path path = folder / "alt.xls";
    const fs::path other = folder / "kopie.xls";
    WriteAll(path, std::string(GetParam().oldBytes, 'x'));
    ASSERT_TRUE(CreateHardLinkW(other.c_str(), path.c_str(), nullptr));
    const BY_HANDLE_FILE_INFORMATION before = InformationOf(path);
    ASSERT_EQ(before.nNumberOfLinks, 2u);
    WriteFile(Utf8(path), WriteContent);
    EXPECT_EQ(ReadAll(path), kContent);
    EXPECT_EQ(ReadAll(other), kContent);
    const BY_HANDLE_FILE_INFORMATION after = InformationOf(path);
    EXPECT_EQ(after.nFileIndexLow, before.nFileIndexLow);
    EXPECT_EQ(after.nFileIndexHigh, before.nFileIndexHigh);
    EXPECT_EQ(after.nNumberOfLinks, 2u);
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alt.xls", "kopie.xls"}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowsHardLinks,
                         testing::Values(LinkCase{"LongerOldFile", 5000},
                                         LinkCase{"ShorterOldFile", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the filler throws during an in-place write, the linked file must still read "old"
// afterwards.
TEST(WindowsWriteFile, FailureInPlaceWhileFillingKeepsTheLinkedFile) {
    TempFolder folder;
    const fs::path path = folder / "alt.xls";
    WriteAll(path, "old");
    ASSERT_TRUE(CreateHardLinkW((folder / "kopie.xls").c_str(), path.c_str(), nullptr));
    EXPECT_THROW(WriteFile(Utf8(path),
                           [](ByteOutput& out) {
                               out.Write("new");
                               throw std::runtime_error("stop");
                           }),
                 std::runtime_error);
    EXPECT_EQ(ReadAll(path), "old");
}

// In _O_TEXT mode the C library turns "\n" into "\r\n" on write; the file must hold "a\nb\r\n"
// exactly, so DescriptorOutput must not go through that translation.
TEST(WindowsDescriptorOutput, WritesBytesEvenToATextModeDescriptor) {
    TempFolder folder;
    const fs::path path = folder / "stdout.txt";
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0600);
    ASSERT_GE(fd, 0);
    DescriptorOutput(fd).Write("a\nb\r\n");
    _close(fd);
    EXPECT_EQ(ReadAll(path), "a\nb\r\n");
}

TEST(WindowsDescriptorOutput, ClosedDescriptorIsAnError) {
    // The C library reports an invalid descriptor to its handler; count on none here.
    _set_invalid_parameter_handler(
        [](const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, std::uintptr_t) {});
    // Descriptor 1234 is expected not to be open; the write fails with code 6,
    // ERROR_INVALID_HANDLE, under the Other kind.
    EXPECT_EQ(ErrorOf([] { DescriptorOutput(1234).Write("x"); }), "4 6 E/A-Fehler 6");
}

// GetLocaleInfoEx counts the terminating null, so a length of 2 means one character; only an ASCII
// character accepted as a separator is expected back, and any other setting gives '.'.
TEST(WindowsLocale, SeparatorIsTheUsersWhenUsable) {
    wchar_t buffer[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
    const char separator = LocaleDecimalSeparator();
    if (length == 2 && buffer[0] < 0x80 && IsUsableDecimalSeparator(static_cast<char>(buffer[0]))) {
        EXPECT_EQ(separator, static_cast<char>(buffer[0]));
    } else {
        EXPECT_EQ(separator, '.');
    }
}

} // namespace
} // namespace qz::platform

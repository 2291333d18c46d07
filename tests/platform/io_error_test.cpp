/*
 * Checks the error reporting of file output: InOutErrorMessage gives each of four named failure
 * kinds a fixed message and any other kind a generic message carrying the error code, InOutError
 * keeps the kind and code and returns that message from what(), and KindOfErrno sorts errno values
 * into these kinds, where whether the file was being created can change the kind.
 */
#include "platform/file_output.h"
#include "platform/posix/error_kind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace qz::platform {
namespace {

TEST(InOutError, MessagesOfTheFourKindsAndTheRest) {
    // A named kind's message shows no code, whatever code is passed with it.
    EXPECT_EQ(InOutErrorMessage(FailureKind::FileNotFound, 2, qz::kFirstColumn),
              "Datei nicht gefunden");
    EXPECT_EQ(InOutErrorMessage(FailureKind::PathNotFound, 3, qz::kFirstColumn),
              "Ungültiger Dateiname");
    EXPECT_EQ(InOutErrorMessage(FailureKind::TooManyOpenFiles, 4, qz::kFirstColumn),
              "Zu viele geöffnete Dateien");
    EXPECT_EQ(InOutErrorMessage(FailureKind::AccessDenied, 5, qz::kFirstColumn),
              "Dateizugriff verweigert");
    // Other kinds append the code, so 28 gives "E/A-Fehler 28".
    EXPECT_EQ(InOutErrorMessage(FailureKind::Other, 28, qz::kFirstColumn), "E/A-Fehler 28");
    EXPECT_EQ(InOutErrorMessage(FailureKind::Other, 32, qz::kFirstColumn), "E/A-Fehler 32");
}

TEST(InOutError, CarriesKindCodeAndMessage) {
    // ENOSPC has no kind of its own, so what() falls back to the generic message with its number.
    const InOutError full(FailureKind::Other, ENOSPC);
    EXPECT_EQ(full.Kind(), FailureKind::Other);
    EXPECT_EQ(full.Code(), ENOSPC);
    EXPECT_STREQ(full.what(), "E/A-Fehler 28");
}

struct ErrnoCase {
    const char* name;
    int errorNumber;
    // Whether the failing call was creating the file; for ENOENT it separates a missing file from
    // a missing folder.
    bool creating;
    FailureKind kind;
};

class ErrnoKind : public testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoKind, MapsToTheMessageAUserCanActOn) {
    EXPECT_EQ(KindOfErrno(GetParam().errorNumber, GetParam().creating), GetParam().kind);
}

// ENOENT alone changes kind with the creating flag; ENAMETOOLONG is a path fault either way, and
// ENOSPC and EIO fall to Other.
INSTANTIATE_TEST_SUITE_P(
    Linux, ErrnoKind,
    testing::Values(
        ErrnoCase{"MissingFileWhileWriting", ENOENT, false, FailureKind::FileNotFound},
        ErrnoCase{"MissingFolderWhileCreating", ENOENT, true, FailureKind::PathNotFound},
        ErrnoCase{"PlainFileAsFolder", ENOTDIR, true, FailureKind::PathNotFound},
        ErrnoCase{"TooManyForTheProcess", EMFILE, true, FailureKind::TooManyOpenFiles},
        ErrnoCase{"TooManyForTheSystem", ENFILE, true, FailureKind::TooManyOpenFiles},
        ErrnoCase{"NoPermission", EACCES, true, FailureKind::AccessDenied},
        ErrnoCase{"NotPermitted", EPERM, false, FailureKind::AccessDenied},
        ErrnoCase{"ReadOnlyFileSystem", EROFS, true, FailureKind::AccessDenied},
        ErrnoCase{"FolderAsFile", EISDIR, true, FailureKind::AccessDenied},
        ErrnoCase{"NameTooLong", ENAMETOOLONG, true, FailureKind::PathNotFound},
        ErrnoCase{"PathTooLongWhileWriting", ENAMETOOLONG, false, FailureKind::PathNotFound},
        ErrnoCase{"DiskFull", ENOSPC, false, FailureKind::Other},
        ErrnoCase{"DeviceError", EIO, false, FailureKind::Other}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qz::platform

#include "platform/file_output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace qz::platform {
namespace {

TEST(BrowserFiles, WritingAFileIsRefusedBeforeAnyByte) {
    bool filled = false;
    try {
        WriteFile("Verteilung.xls", [&](ByteOutput&) { filled = true; });
        FAIL() << "WriteFile reported success without a file system";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.Kind(), FailureKind::AccessDenied);
        EXPECT_EQ(error.Code(), EACCES);
        EXPECT_STREQ(error.what(), "Dateizugriff verweigert");
    }
    EXPECT_FALSE(filled);
}

TEST(BrowserFiles, MessagesOfTheFourKindsAndTheRest) {
    EXPECT_EQ(InOutErrorMessage(FailureKind::FileNotFound, 2), "Datei nicht gefunden");
    EXPECT_EQ(InOutErrorMessage(FailureKind::PathNotFound, 3), "Ungültiger Dateiname");
    EXPECT_EQ(InOutErrorMessage(FailureKind::TooManyOpenFiles, 4), "Zu viele geöffnete Dateien");
    EXPECT_EQ(InOutErrorMessage(FailureKind::AccessDenied, 5), "Dateizugriff verweigert");
    EXPECT_EQ(InOutErrorMessage(FailureKind::Other, 29), "E/A-Fehler 29");
}

} // namespace
} // namespace qz::platform

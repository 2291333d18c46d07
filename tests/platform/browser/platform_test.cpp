/*
 * Checks the browser build's file output. WriteFile must fail with an access-denied InOutError,
 * errno EACCES and its German message before its filler runs. InOutErrorMessage must give a fixed
 * text for each of four failure kinds, and for any other kind the code after a generic prefix.
 */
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
    // The filler sets this flag, so false shows that WriteFile threw before it asked for any
    // content.
    EXPECT_FALSE(filled);
}

TEST(BrowserFiles, MessagesOfTheFourKindsAndTheRest) {
    EXPECT_EQ(InOutErrorMessage(FailureKind::FileNotFound, 2, kFirstColumn),
              "Datei nicht gefunden");
    EXPECT_EQ(InOutErrorMessage(FailureKind::PathNotFound, 3, kFirstColumn),
              "Ungültiger Dateiname");
    EXPECT_EQ(InOutErrorMessage(FailureKind::TooManyOpenFiles, 4, kFirstColumn),
              "Zu viele geöffnete Dateien");
    EXPECT_EQ(InOutErrorMessage(FailureKind::AccessDenied, 5, kFirstColumn),
              "Dateizugriff verweigert");
    EXPECT_EQ(InOutErrorMessage(FailureKind::Other, 29, kFirstColumn), "E/A-Fehler 29");
}

} // namespace
} // namespace qz::platform

// The Win32 program's arithmetic without the API: design pixels at a scale and back, and the
// texts of its error box.
#include "ui/win32/error_text.h"
#include "ui/win32/window_scale.h"

#include <gtest/gtest.h>

#include <string>

namespace qz::win32 {
namespace {

// One design pixel, the dpi and the screen pixel it must become.
struct ScaledCase {
    const char* name;
    int design;
    int dpi;
    int expected;
};

class ScaledTest : public testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledTest, RoundsToTheNearestPixel) {
    EXPECT_EQ(Scaled(GetParam().design, GetParam().dpi), GetParam().expected);
}

// 6 at 120 dpi is 7.5 and rounds up to 8; -11 at 144 dpi is -16.5 and rounds to -17, away from
// zero.
INSTANTIATE_TEST_SUITE_P(Scales, ScaledTest,
                         testing::Values(ScaledCase{"DesignScaleKeepsThePixel", 331, 96, 331},
                                         ScaledCase{"DoubleScale", 376, 192, 752},
                                         ScaledCase{"HalfUpAt150", 11, 144, 17}, // 16.5
                                         ScaledCase{"HalfUpAt125", 6, 120, 8},   // 7.5
                                         ScaledCase{"NegativeHalfAwayFromZero", -11, 144, -17},
                                         ScaledCase{"DesignedPlaceAt200", 601, 192, 1202}),
                         [](const testing::TestParamInfo<ScaledCase>& info) {
                             return std::string(info.param.name);
                         });

// One screen pixel, the dpi and the design pixel that covers it.
struct DesignPixelCase {
    const char* name;
    int screen;
    int dpi;
    int design;
};

class DesignPixelTest : public testing::TestWithParam<DesignPixelCase> {};

TEST_P(DesignPixelTest, ScreenPixelToTheDesignPixelUnderIt) {
    EXPECT_EQ(DesignPixel(GetParam().screen, GetParam().dpi), GetParam().design);
}

// At 200 % the two screen pixels 304 and 305 fall on design pixel 152, since 305 * 96 / 192 is
// 152.5 rounded down; left of the chart, -3 gives -1.5 and rounds down to -2.
INSTANTIATE_TEST_SUITE_P(Scales, DesignPixelTest,
                         testing::Values(DesignPixelCase{"At100", 152, 96, 152},
                                         DesignPixelCase{"At200BothPixelsOfASquare", 305, 192, 152},
                                         DesignPixelCase{"At200FirstOfASquare", 304, 192, 152},
                                         DesignPixelCase{"At150", 229, 144, 152},
                                         DesignPixelCase{"LeftOfTheChartAt200", -1, 192, -1},
                                         DesignPixelCase{"FarLeftAt200", -3, 192, -2}),
                         [](const testing::TestParamInfo<DesignPixelCase>& info) {
                             return std::string(info.param.name);
                         });

// Either slash separates folders, a dot in a folder name is ignored and only the last extension is
// dropped, so "Rechner.v1.exe" keeps "Rechner.v1"; a name without an extension is only lowered
// after its first character.
TEST(ApplicationTitleTest, FileNameWithoutFolderAndExtensionLowerAfterTheFirst) {
    EXPECT_EQ(ApplicationTitle(L"C:\\Program Files\\QZ-Rechner\\pQZ.exe"), L"pqz");
    EXPECT_EQ(ApplicationTitle(L"Z:/tmp/PQZ.EXE"), L"Pqz");
    EXPECT_EQ(ApplicationTitle(L"pQZ"), L"pqz");
    EXPECT_EQ(ApplicationTitle(L"C:\\a.b\\Rechner.v1.exe"), L"Rechner.v1");
}

// A raw failure message and the text the error box must show for it.
struct ErrorTextCase {
    const char* name;
    const char* message;
    const char* shown;
};

class ErrorBoxTextTest : public testing::TestWithParam<ErrorTextCase> {};

// A period is added only when the last byte is above '.' itself: "/" gets one, "-" and "." get
// none, and the last UTF-8 byte of "ü" counts as above; an empty message stays empty.
TEST_P(ErrorBoxTextTest, PeriodOnlyAfterACharacterAboveIt) {
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    testing::Values(ErrorTextCase{"Letter", "Dateizugriff verweigert", "Dateizugriff verweigert."},
                    ErrorTextCase{"Period", "Fertig.", "Fertig."},
                    ErrorTextCase{"CharacterBelowPeriod", "E/A-Fehler -", "E/A-Fehler -"},
                    ErrorTextCase{"Slash", "Pfad /", "Pfad /."},
                    ErrorTextCase{"Digit", "E/A-Fehler 32", "E/A-Fehler 32."},
                    ErrorTextCase{"UmlautAtTheEnd", "Ungültig: ü", "Ungültig: ü."},
                    ErrorTextCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<ErrorTextCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qz::win32

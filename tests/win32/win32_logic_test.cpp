// The Win32 program's own parts without the API: design pixels at a scale and back, and what
// its error box shows.
#include "ui/win32/error_text.h"
#include "ui/win32/window_scale.h"

#include "tests/support/error_box_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include <string>

namespace qz::win32 {
namespace {

// One design pixel, the screen's dpi and the screen pixel expected for it.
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

// The cases follow design * dpi / 96 rounded to the nearest pixel with halves away from zero: 11
// at 144 dpi is 16.5 and gives 17, and -11 gives -17.
INSTANTIATE_TEST_SUITE_P(Scales, ScaledTest,
                         testing::Values(ScaledCase{"DesignScaleKeepsThePixel", 331, 96, 331},
                                         ScaledCase{"DoubleScale", 376, 192, 752},
                                         ScaledCase{"HalfUpAt150", 11, 144, 17}, // 16.5
                                         ScaledCase{"HalfUpAt125", 6, 120, 8},   // 7.5
                                         ScaledCase{"NegativeHalfAwayFromZero", -11, 144, -17},
                                         ScaledCase{"DesignedPlaceAt200", 601, 192, 1202}),
                         [](const testing::TestParamInfo<ScaledCase>& info) {
                             // Gives each instance its case name in the test output instead of a
                             // running number.
                             return std::string(info.param.name);
                         });

// One screen pixel, the dpi and the design pixel expected under it.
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

// Going back rounds down, toward minus infinity: 305 at 192 dpi is 152.5 and gives 152, 229 at 144
// dpi is about 152.67 and gives 152, and -1 at 192 dpi is -0.5 and gives -1.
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

TEST(ErrorBoxTest, CaptionIsTheProgramsTitle) {
    const auto caption = [](std::string_view path) {
        // The exception's message does not matter here; only the caption taken from the path is
        // checked.
        return ErrorBoxFor(path, std::make_exception_ptr(std::runtime_error("x")), qz::kFirstColumn)
            .caption;
    };
    // Folder and extension are dropped and everything after the first character is lowered, so
    // "pQZ" becomes "pqz" and "PQZ" becomes "Pqz".
    EXPECT_EQ(caption("C:\\Program Files\\QZ-Rechner\\pQZ.exe"), "pqz");
    EXPECT_EQ(caption("Z:/tmp/PQZ.EXE"), "Pqz");
}

// The shared table of every front end: the same failure shows the same text on Windows.
class ErrorBoxTextTest : public testing::TestWithParam<testing_support::ErrorBoxCase> {};

TEST_P(ErrorBoxTextTest, AsEveryFrontEndShowsIt) {
    const std::string message(GetParam().message);
    EXPECT_EQ(ErrorBoxFor("pQZ.exe", std::make_exception_ptr(std::runtime_error(message)),
                          qz::kFirstColumn)
                  .text,
              GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Shared, ErrorBoxTextTest,
                         testing::ValuesIn(testing_support::kErrorBoxCases),
                         [](const testing::TestParamInfo<testing_support::ErrorBoxCase>& info) {
                             return std::string(info.param.name);
                         });

// 42 is not a std::exception, so it carries no message, and the box must show the shared table's
// text for a failure of unknown kind.
TEST(ErrorBoxTest, AFailureWithoutAMessageShowsTheUnknownFailure) {
    const auto unknown =
        std::find_if(testing_support::kErrorBoxCases.begin(), testing_support::kErrorBoxCases.end(),
                     [](const auto& row) { return row.name == "UnknownFailure"; });
    // ASSERT rather than EXPECT ends the test here, so the row is never read through the end
    // iterator when the table lacks it.
    ASSERT_NE(unknown, testing_support::kErrorBoxCases.end());
    EXPECT_EQ(ErrorBoxFor("pQZ.exe", std::make_exception_ptr(42), qz::kFirstColumn).text,
              unknown->shown);
}

} // namespace
} // namespace qz::win32

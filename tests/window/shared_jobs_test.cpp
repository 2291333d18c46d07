// What every front end does alike: the error box, the names for assistive technology, the
// export's name, the held up-down's steps and the chart area's one picture.
#include "window/accessible_names.h"
#include "window/error_box.h"
#include "window/export_name.h"
#include "window/held_repeat.h"

#include "tests/support/chart_cases.h"
#include "tests/support/error_box_cases.h"
#include "texts/texts.h"
#include "window/chart.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using qz::ControlId;
using qz::testing_support::ErrorBoxCase;
using qz::testing_support::kErrorBoxCases;

// Each row of the shared kErrorBoxCases table becomes its own test, so this file and any other
// user of that table check exactly the same messages and results.
class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorBoxCase> {};

TEST_P(ErrorBoxTextTest, EndsAsTheSharedTableSays) {
    // Only the first column is checked, and the expected text comes from the table rather than
    // from a literal here.
    EXPECT_EQ(qz::ErrorBoxText(GetParam().message, qz::kFirstColumn), GetParam().shown);
}

// The generator makes each case's name field the test's suffix, so a failure is reported under the
// case's name rather than an index; gtest requires these names to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ErrorBoxTextTest, ::testing::ValuesIn(kErrorBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The three cases expect three different inputs to behave this way: a std::runtime_error gives its
// what() text unchanged, while a thrown int (not a std::exception) and a null exception_ptr both
// give the catalog's unknown-error text.
TEST(FailureMessage, StandardExceptionsGiveTheirTextOthersTheUnknownError) {
    EXPECT_EQ(
        qz::FailureMessage(std::make_exception_ptr(std::runtime_error("Dateizugriff verweigert")),
                           qz::kFirstColumn),
        "Dateizugriff verweigert");
    EXPECT_EQ(qz::FailureMessage(std::make_exception_ptr(42), qz::kFirstColumn),
              "Unbekannter Fehler");
    EXPECT_EQ(qz::FailureMessage(nullptr, qz::kFirstColumn), "Unbekannter Fehler");
}

// A program path, as main's argv[0] could give it, and the window title expected from it.
struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

class ProgramTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ProgramTitleTest, FileNameWithoutFolderAndExtensionLowerAfterTheFirst) {
    EXPECT_EQ(qz::ProgramTitle(GetParam().path, qz::kFirstColumn), GetParam().title);
}

// Worked cases: "/usr/bin/pQZ" loses its folder and becomes "pQZ", then everything after the first
// letter is lowered, giving "pqz". "PQZ.EXE" loses only its extension, giving "Pqz".
// "Mein.Programm.exe" drops only ".exe", giving "Mein.programm". An empty path and a folder-only
// path have no name and fall back to "pqz".
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramTitleTest,
    ::testing::Values(TitleCase{"Posix", "/usr/bin/pQZ", "pqz"},
                      TitleCase{"Windows", "C:\\Programme\\QZ\\pQZ.exe", "pqz"},
                      TitleCase{"UpperExtension", "/x/PQZ.EXE", "Pqz"},
                      TitleCase{"LastExtensionOnly", "/x/Mein.Programm.exe", "Mein.programm"},
                      TitleCase{"NoName", "", "pqz"}, TitleCase{"FolderOnly", "/opt/qz/", "pqz"}),
    [](const auto& info) { return std::string(info.param.name); });

// The step names are the control's accessible name followed by a verb. For example, udw6 gives
// "Anzahl W6" plus "erhöhen", and udTS gives its name plus "verringern".
TEST(AccessibleNames, EveryUpDownAndTheChartHaveTheirName) {
    EXPECT_EQ(qz::AccessibleName(ControlId::udTS, qz::kFirstColumn), "Trefferstufe");
    EXPECT_EQ(qz::AccessibleName(ControlId::udS, qz::kFirstColumn), "Würfelergebnis");
    EXPECT_EQ(qz::AccessibleName(ControlId::udmax, qz::kFirstColumn), "Maximalwert");
    EXPECT_EQ(qz::AccessibleName(ControlId::udw4, qz::kFirstColumn), "Anzahl W4");
    EXPECT_EQ(qz::AccessibleName(ControlId::udw20, qz::kFirstColumn), "Anzahl W20");
    EXPECT_EQ(qz::AccessibleName(ControlId::imgP, qz::kFirstColumn),
              "Wahrscheinlichkeitsverteilung");
    EXPECT_EQ(qz::StepUpName(ControlId::udw6, qz::kFirstColumn), "Anzahl W6 erhöhen");
    EXPECT_EQ(qz::StepDownName(ControlId::udTS, qz::kFirstColumn), "Trefferstufe verringern");
}

// The step's name is its group box's caption: one word to change, everywhere.
TEST(AccessibleNames, FollowTheCaptions) {
    // This pins the pairings udTS with GroupBox4, udS with GroupBox2 and imgP with GroupBox5. It
    // compares against the shown caption, not a literal, so a reworded caption cannot leave a
    // stale name behind.
    EXPECT_EQ(qz::AccessibleName(ControlId::udTS, qz::kFirstColumn),
              qz::ControlOf(ControlId::GroupBox4).caption.Shown(qz::kFirstColumn));
    EXPECT_EQ(qz::AccessibleName(ControlId::udS, qz::kFirstColumn),
              qz::ControlOf(ControlId::GroupBox2).caption.Shown(qz::kFirstColumn));
    EXPECT_EQ(qz::AccessibleName(ControlId::imgP, qz::kFirstColumn),
              qz::ControlOf(ControlId::GroupBox5).caption.Shown(qz::kFirstColumn));
}

TEST(ChartDescription, NamesTheEntriesAndTheReadout) {
    // A maximum of 0 reads as nothing computed. A maximum with an empty readout names only the
    // range 0..maximum. A non-empty readout is appended after "; unter dem Zeiger: ".
    EXPECT_EQ(qz::ChartDescription(0, {}, qz::kFirstColumn), "Keine Verteilung berechnet");
    EXPECT_EQ(qz::ChartDescription(20, {}, qz::kFirstColumn), "P(X>k) für k = 0 bis 20");
    EXPECT_EQ(qz::ChartDescription(20, "P(X>3)=0,5", qz::kFirstColumn),
              "P(X>k) für k = 0 bis 20; unter dem Zeiger: P(X>3)=0,5");
}

// The name the user typed, and the file name the download should get.
struct NameCase {
    const char* name;
    const char* given;
    const char* download;
};

class ExportDownloadNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExportDownloadNameTest, IsWhatTheUserGaveMadeSafe) {
    EXPECT_EQ(qz::ExportDownloadName(GetParam().given, qz::kFirstColumn), GetParam().download);
}

// Worked cases: "  Wurf  " is trimmed and gets ".xls", and "Wurf." counts as having no extension.
// Each of the nine refused characters becomes "_", and so does a control character. Leading dots
// are dropped, so "..." leaves nothing and falls back to the default name. Non-ASCII letters pass
// through unchanged. The control case is written as two literals, "a\x01" "b", because "\x01b"
// would be read as one hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, ExportDownloadNameTest,
                         ::testing::Values(NameCase{"Empty", "", "Verteilung.xls"},
                                           NameCase{"Blank", "  \t", "Verteilung.xls"},
                                           NameCase{"NoExtension", "Wurf", "Wurf.xls"},
                                           NameCase{"OwnExtension", "Wurf.txt", "Wurf.txt"},
                                           NameCase{"TrailingDot", "Wurf.", "Wurf.xls"},
                                           NameCase{"Trimmed", "  Wurf  ", "Wurf.xls"},
                                           NameCase{"Refused", "a/b\\c:d*e?f\"g<h>i|j",
                                                    "a_b_c_d_e_f_g_h_i_j.xls"},
                                           NameCase{"Control",
                                                    "a\x01"
                                                    "b",
                                                    "a_b.xls"},
                                           NameCase{"LeadingDots", "..Wurf", "Wurf.xls"},
                                           NameCase{"DotsOnly", "...", "Verteilung.xls"},
                                           NameCase{"NonAscii", "Würfe", "Würfe.xls"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the path's last component decides whether a suffix is needed: the dot in the folder "a.b"
// does not count, so "/tmp/a.b/wurf" gains ".xls". A path already ending in ".xls" is left alone.
TEST(ExportName, DefaultAndSuffixFromTheCatalog) {
    EXPECT_EQ(qz::ExportDefaultName(qz::kFirstColumn), "Verteilung.xls");
    EXPECT_EQ(qz::kExportSuffix, qz::TextId::ExportSuffix);
    EXPECT_EQ(qz::WithExportSuffix("/tmp/a.b/wurf", qz::kFirstColumn), "/tmp/a.b/wurf.xls");
    EXPECT_EQ(qz::WithExportSuffix("/tmp/wurf.xls", qz::kFirstColumn), "/tmp/wurf.xls");
}

// Counted from the press: one step at once, a second exactly at kRepeatDelayMs, then one more at
// every full kRepeatIntervalMs. Each boundary is checked one millisecond before and exactly on it.
TEST(HeldUpDown, StepsOnceThenAfterTheDelayAtEachInterval) {
    EXPECT_EQ(qz::StepsWhileHeld(0), 1);
    EXPECT_EQ(qz::StepsWhileHeld(qz::kRepeatDelayMs - 1), 1);
    EXPECT_EQ(qz::StepsWhileHeld(qz::kRepeatDelayMs), 2);
    EXPECT_EQ(qz::StepsWhileHeld(qz::kRepeatDelayMs + qz::kRepeatIntervalMs - 1), 2);
    EXPECT_EQ(qz::StepsWhileHeld(qz::kRepeatDelayMs + qz::kRepeatIntervalMs), 3);
    // A held second: 7 steps, few enough to let go on the value wanted.
    EXPECT_EQ(qz::StepsWhileHeld(1000), 8);
}

TEST(InfoWindow, VersionFollowsItsPrefix) {
    // The fourth info label must read "v." followed by kProgramVersion, so the shown version
    // cannot drift from the constant.
    EXPECT_EQ(qz::kInfoLabels[3].caption.Shown(qz::kFirstColumn),
              std::string("v.") + std::string(qz::kProgramVersion));
}

// --- The chart area ----------------------------------------------------------------------

TEST(ChartArea, HoldsTheChartAndBothStrips) {
    const qz::Place area = qz::ChartAreaPlace();
    // The Place fields read as x, y, width, height: the chart is 306 wide at x 5, so the area is 5
    // + 306 = 311 wide. The strips overlap the chart: imgcy covers columns 0..5, taking in the
    // chart's column 0, and imgcx covers rows 205..210, taking in the chart's bottom row 205, so
    // the height is 205 + 6 = 211.
    EXPECT_EQ(area, (qz::Place{5, 15, 311, 211}));
    EXPECT_EQ(qz::InChartArea(ControlId::imgP), (qz::Place{5, 0, 306, 206}));
    EXPECT_EQ(qz::InChartArea(ControlId::imgcy), (qz::Place{0, 0, 6, 206}));
    EXPECT_EQ(qz::InChartArea(ControlId::imgcx), (qz::Place{5, 205, 306, 6}));
    // Where a strip overlaps the chart, the strip wins the hit test. Point (2, 208) lies in
    // neither strip nor the chart, so it belongs to the area itself, Client.
    EXPECT_EQ(qz::ImageInChartArea(10, 10), ControlId::imgP);
    EXPECT_EQ(qz::ImageInChartArea(5, 10), ControlId::imgcy);    // the chart's column 0
    EXPECT_EQ(qz::ImageInChartArea(100, 205), ControlId::imgcx); // the chart's bottom row
    EXPECT_EQ(qz::ImageInChartArea(2, 208), ControlId::Client);
}

TEST(ChartArea, BackgroundUntilDrawnThenChartUnderTheMarks) {
    qz::ChartImages images;
    constexpr qz::Pixel kFace = qz::Rgb(212, 208, 200);
    qz::Raster shown = qz::ComposeChartArea(images, kFace);
    // A fresh ChartImages has nothing drawn, so the composed area is the face colour throughout.
    EXPECT_EQ(shown.At(100, 100), kFace);

    // A three-entry table with n = 2, then marks at chart column 50 and chart row 62. In area
    // coordinates chart column c is area column 5 + c, so the vertical mark lands at area column
    // 55.
    qz::DrawDistribution(images.imgP, {1.0, 0.5, 0.0}, 2);
    qz::DrawCursorMarks(images, 50, 62);
    shown = qz::ComposeChartArea(images, kFace);
    EXPECT_EQ(shown.At(5 + 100, 100), qz::kWhite); // the chart, opaque
    EXPECT_EQ(shown.At(0, 62), qz::kBlack);        // imgcy's mark beside the chart
    EXPECT_EQ(shown.At(4, 62), kFace);             // imgcy's white column 4 over nothing
    EXPECT_EQ(shown.At(5, 62), qz::kBlue);         // its white column 5 over the chart's tick
    EXPECT_EQ(shown.At(5 + 50, 210), qz::kBlack);  // imgcx's mark below the chart
    EXPECT_EQ(shown.At(5 + 50, 205), qz::kWhite);  // imgcx's white row 0 over the chart

    // Over the labels beside the chart: transparent but for the chart and the marks.
    const qz::Raster over = qz::ComposeChartArea(images, qz::kTransparent);
    // With a transparent background, imgcy's white pixels beside the chart stay transparent so the
    // labels underneath show through.
    EXPECT_EQ(over.At(4, 62), qz::kTransparent);
    EXPECT_EQ(over.At(5, 62), qz::kBlue);
    const qz::Raster marks =
        qz::ComposeChartArea(images, qz::kTransparent, qz::ChartLayers::MarksOnly);
    EXPECT_EQ(marks.At(5 + 100, 100), qz::kTransparent);
    EXPECT_EQ(marks.At(0, 62), qz::kBlack);
    EXPECT_EQ(marks.At(5 + 50, 210), qz::kBlack);
}

} // namespace

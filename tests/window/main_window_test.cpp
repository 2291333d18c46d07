// The main window's logic against a fake view that records what it was told, in order.
#include "window/main_window.h"
#include "window/recording_view.h"

#include "tests/support/chart_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qz::ControlId;
using qz::MenuId;
using Log = std::vector<std::string>;

std::string Name(ControlId id) {
    return std::string(qz::ControlName(id));
}

// The room's recording view, with every call in a log; its captions only those the logic set.
// The logic reads nothing of it.
class FakeView : public qz::RecordingView {
public:
    FakeView() : RecordingView(qz::kFirstColumn) { captions.clear(); }

    void SetPosition(ControlId upDown, std::int16_t position) override {
        log.push_back("position " + Name(upDown) + " " + std::to_string(position));
        RecordingView::SetPosition(upDown, position);
    }
    void SetCaption(ControlId label, std::string_view text) override {
        log.push_back("caption " + Name(label) + " " + std::string(text));
        RecordingView::SetCaption(label, text);
    }
    void SetEnabled(ControlId button, bool on) override {
        log.push_back(Name(button) + (on ? " on" : " off"));
        RecordingView::SetEnabled(button, on);
    }
    void ShowImage(ControlId image) override {
        log.push_back("show " + Name(image));
        if (image == failingImage) {
            throw std::runtime_error("cannot show " + Name(image));
        }
        RecordingView::ShowImage(image);
    }
    void ShowInfoWindow() override {
        log.push_back("info");
        RecordingView::ShowInfoWindow();
    }
    void FocusButton(ControlId button) override {
        log.push_back("focus " + Name(button));
        RecordingView::FocusButton(button);
    }
    void SaveExport(std::string_view bytes) override {
        log.push_back("export");
        RecordingView::SaveExport(bytes);
    }

    // The user steps an up-down whose control moves itself: it moves, then reports the click.
    void Step(qz::MainWindowLogic& logic, ControlId upDown, std::int16_t to) {
        positions.Set(upDown, to);
        if (logic.UpDownMoved(upDown, to)) {
            logic.UpDownClicked(upDown);
        }
    }

    Log log;
    ControlId failingImage = ControlId::Client;
};

class MainWindowLogicTest : public testing::Test {
protected:
    // Shown with the user's separator ",", as the program starts.
    void SetUp() override {
        logic.FormShow();
        view.log.clear();
    }

    FakeView view;
    qz::MainWindowLogic logic{view, ','};
};

struct UpDownCase {
    const char* name;
    ControlId upDown;
    std::int16_t position;
    Log log;
};

void PrintTo(const UpDownCase& c, std::ostream* out) {
    *out << c.name;
}

class ValueLabel : public MainWindowLogicTest, public testing::WithParamInterface<UpDownCase> {};

// The label shows the up-down's new position and nothing else happens: no command, no
// chart, the step and the other dice as they were.
TEST_P(ValueLabel, FollowsItsUpDownAlone) {
    view.Step(logic, GetParam().upDown, GetParam().position);
    EXPECT_EQ(view.log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    UpDowns, ValueLabel,
    testing::Values(UpDownCase{"W4", ControlId::udw4, 9, {"caption lblw4 9"}},
                    UpDownCase{"W6", ControlId::udw6, 1, {"caption lblw6 1"}},
                    UpDownCase{"W8", ControlId::udw8, 2, {"caption lblw8 2"}},
                    UpDownCase{"W10", ControlId::udw10, 3, {"caption lblw10 3"}},
                    UpDownCase{"W12", ControlId::udw12, 4, {"caption lblw12 4"}},
                    UpDownCase{"W20", ControlId::udw20, 5, {"caption lblw20 5"}},
                    UpDownCase{"Threshold", ControlId::udS, 200, {"caption lblS 200"}},
                    UpDownCase{"Maximum", ControlId::udmax, 1, {"caption lblmax 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The step's label first, then the six positions, then the six labels read back.
TEST_F(MainWindowLogicTest, StepClickShowsStepThenFillsDice) {
    view.Step(logic, ControlId::udTS, 10);
    EXPECT_EQ(view.log,
              (Log{"caption lblTS 10", "position udw4 0", "position udw6 1", "position udw8 0",
                   "position udw10 1", "position udw12 0", "position udw20 0", "caption lblw4 0",
                   "caption lblw6 1", "caption lblw8 0", "caption lblw10 1", "caption lblw12 0",
                   "caption lblw20 0"}));
}

struct StepCase {
    const char* name;
    std::int32_t step;
    std::vector<std::string> counts;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class ApplyStep : public MainWindowLogicTest, public testing::WithParamInterface<StepCase> {};

// Counts set by hand give way to the step's pool; outside the table every count is 0.
TEST_P(ApplyStep, SixCountsFromTheStepTable) {
    for (const ControlId upDown : qz::kDiceUpDowns) {
        view.Step(logic, upDown, 7);
    }
    logic.ApplyStep(GetParam().step);
    std::vector<std::string> shown;
    shown.reserve(qz::kDiceLabels.size());
    for (const ControlId label : qz::kDiceLabels) {
        shown.push_back(view.captions[label]);
    }
    EXPECT_EQ(shown, GetParam().counts);
    EXPECT_EQ(view.captions.count(ControlId::lblTS), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ApplyStep,
    testing::Values(StepCase{"Step3", 3, {"1", "0", "0", "0", "0", "0"}},
                    StepCase{"Step14", 14, {"1", "0", "0", "0", "0", "1"}},
                    StepCase{"Step50", 50, {"0", "0", "2", "3", "0", "2"}},
                    StepCase{"BelowTheTable", 2, {"0", "0", "0", "0", "0", "0"}},
                    StepCase{"AboveTheTable", 51, {"0", "0", "0", "0", "0", "0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The marks go back to (0, 0) and the shown step's pool fills the dice; lblTS is left alone.
TEST_F(MainWindowLogicTest, FormShowResetsMarksAndAppliesTheShownStep) {
    logic.State().lastMarkX = 17;
    logic.State().lastMarkY = 9;
    logic.UpDownMoved(ControlId::udTS, 8); // set on the control, not by the user's step
    logic.FormShow();
    EXPECT_EQ(logic.State().lastMarkX, 0);
    EXPECT_EQ(logic.State().lastMarkY, 0);
    EXPECT_EQ(view.captions[ControlId::lblw6], "2");
    EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "caption lblTS 8"), 0);
}

struct CommandCase {
    const char* name;
    ControlId button;
    Log log;
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

class Command : public MainWindowLogicTest, public testing::WithParamInterface<CommandCase> {};

// Grey ("Verteilung" first), capture the dice and threshold, the label or the chart, enable,
// the focus back on the button.
TEST_P(Command, GreyCaptureShowEnable) {
    view.Step(logic, ControlId::udTS, 10);
    view.log.clear();
    logic.ButtonClicked(GetParam().button);
    EXPECT_EQ(view.log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Command,
    testing::Values(CommandCase{"Einzelwert",
                                ControlId::btncalc,
                                {"btndraw off", "btncalc off", "caption lblP P(X>10)=0,4",
                                 "btndraw on", "btncalc on", "focus btncalc"}},
                    CommandCase{"Verteilung",
                                ControlId::btndraw,
                                {"btndraw off", "btncalc off", "caption lbldiamax 20", "show imgP",
                                 "btndraw on", "btncalc on", "focus btndraw"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowLogicTest, DistributionDrawsTheChartOfTheCapturedPool) {
    view.Step(logic, ControlId::udTS, 10);
    EXPECT_EQ(logic.Image(ControlId::imgP).Picture(), nullptr);
    logic.ButtonClicked(ControlId::btndraw);
    const qz::Raster* chart = logic.Image(ControlId::imgP).Picture();
    ASSERT_NE(chart, nullptr);
    for (const auto& [x, y] : qz::testing_support::kStep10CurveTo20) {
        if (x < chart->Width()) {
            EXPECT_EQ(chart->At(x, y), qz::kRed) << "point " << x << "," << y;
        }
    }
    EXPECT_EQ(logic.State().distribution.size(), 21u);
}

// The chart cannot be shown: the table stays replaced and the buttons greyed; nothing is rolled
// back.
TEST_F(MainWindowLogicTest, NothingIsRolledBackWhenTheChartCannotBeShown) {
    view.failingImage = ControlId::imgP;
    view.Step(logic, ControlId::udmax, 5);
    view.log.clear();
    EXPECT_THROW(logic.ButtonClicked(ControlId::btndraw), std::runtime_error);
    EXPECT_EQ(logic.State().distribution.size(), 6u);
    EXPECT_EQ(view.log, (Log{"btndraw off", "btncalc off", "caption lbldiamax 5", "show imgP"}));
    EXPECT_FALSE(view.enabled.at(ControlId::btndraw));
    EXPECT_FALSE(view.enabled.at(ControlId::btncalc));
}

// The commands compute on the positions the logic keeps; a view's own copy does not reach them.
TEST_F(MainWindowLogicTest, CommandsReadTheLogicsPositions) {
    view.positions.Set(ControlId::udmax, 7);
    logic.ButtonClicked(ControlId::btndraw);
    EXPECT_EQ(logic.State().distribution.size(), 21u);
    EXPECT_EQ(logic.Position(ControlId::udmax), 20);
}

struct PointerCase {
    const char* name;
    std::int32_t x;
    Log log;
};

void PrintTo(const PointerCase& c, std::ostream* out) {
    *out << c.name;
}

class Pointer : public MainWindowLogicTest, public testing::WithParamInterface<PointerCase> {};

// Marks on both strips, then the entry under the column into the probability label.
TEST_P(Pointer, MarksThenReadout) {
    view.Step(logic, ControlId::udTS, 10);
    logic.ButtonClicked(ControlId::btndraw);
    view.log.clear();
    logic.PointerMoved(GetParam().x, 100);
    EXPECT_EQ(view.log, GetParam().log);
    EXPECT_EQ(logic.State().lastMarkX, GetParam().x);
    EXPECT_EQ(logic.State().lastMarkY, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Step10To20, Pointer,
    testing::Values(
        PointerCase{
            "Column152Entry10", 152, {"caption lblP P(X>10)=0,4", "show imgcy", "show imgcx"}},
        PointerCase{"Column14Entry0", 14, {"caption lblP P(X>0)=1", "show imgcy", "show imgcx"}},
        PointerCase{"Column15Entry1", 15, {"caption lblP P(X>1)=1", "show imgcy", "show imgcx"}},
        PointerCase{
            "DraggedLeftEntry0", -40, {"caption lblP P(X>0)=1", "show imgcy", "show imgcx"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowLogicTest, PointerBeforeAnyDistributionOnlyMovesTheMarks) {
    logic.PointerMoved(100, 50);
    EXPECT_EQ(view.log, (Log{"show imgcy", "show imgcx"}));
    EXPECT_EQ(logic.Image(ControlId::imgP).Picture(), nullptr);
    EXPECT_EQ(logic.Image(ControlId::imgcx).Picture()->At(100, 5), qz::kBlack);
}

// The separator is read for each text: a change shows in the next one only.
TEST_F(MainWindowLogicTest, SeparatorChangeReachesTheNextText) {
    view.Step(logic, ControlId::udTS, 10);
    logic.ButtonClicked(ControlId::btncalc);
    EXPECT_EQ(view.captions[ControlId::lblP], "P(X>10)=0,4");
    logic.SetDecimalSeparator('.');
    logic.ButtonClicked(ControlId::btncalc);
    EXPECT_EQ(view.captions[ControlId::lblP], "P(X>10)=0.4");
}

constexpr const char* kHeader = "W4\tW6\tW8\tW10\tW12\tW20\r\n";

struct ExportCase {
    const char* name;
    // What the user does before the export: steps, then buttons, in order.
    std::vector<std::pair<ControlId, std::int16_t>> actions;
    std::string bytes;
};

void PrintTo(const ExportCase& c, std::ostream* out) {
    *out << c.name;
}

class Export : public MainWindowLogicTest, public testing::WithParamInterface<ExportCase> {};

// The table goes with the pool it was computed from; without a table, with the latest
// capture. The bytes go to the view as they are.
TEST_P(Export, PairsTheTableWithItsPool) {
    logic.UpDownMoved(ControlId::udmax, 1);
    for (const auto& [control, value] : GetParam().actions) {
        if (qz::ControlOf(control).kind == qz::ControlKind::Button) {
            logic.ButtonClicked(control);
        } else {
            view.Step(logic, control, value);
        }
    }
    view.log.clear();
    logic.MenuChosen(MenuId::Diagrammexportieren1);
    EXPECT_EQ(view.log, Log{"export"});
    ASSERT_EQ(view.exports.size(), 1u);
    EXPECT_EQ(view.exports[0], GetParam().bytes);
    EXPECT_EQ(logic.ExportFileBytes(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Export,
    testing::Values(
        ExportCase{
            "BeforeAnyCommand", {}, std::string(kHeader) + "0\t0\t0\t0\t0\t0\t\r\nk:\tP(X>k):\r\n"},
        ExportCase{"AfterSingleValueOnly",
                   {{ControlId::udTS, 10}, {ControlId::btncalc, 0}},
                   std::string(kHeader) + "0\t1\t0\t1\t0\t0\t\r\nk:\tP(X>k):\r\n"},
        ExportCase{"AfterDistribution",
                   {{ControlId::udTS, 10}, {ControlId::btndraw, 0}},
                   std::string(kHeader) + "0\t1\t0\t1\t0\t0\t\r\nk:\tP(X>k):\r\n0\t1\r\n1\t1\r\n"},
        ExportCase{"LaterSingleValueKeepsTheTablesPool",
                   {{ControlId::udTS, 10},
                    {ControlId::btndraw, 0},
                    {ControlId::udTS, 3},
                    {ControlId::btncalc, 0}},
                   std::string(kHeader) + "0\t1\t0\t1\t0\t0\t\r\nk:\tP(X>k):\r\n0\t1\r\n1\t1\r\n"},
        ExportCase{"CountsSetByHandAfterTheTableDoNotCount",
                   {{ControlId::udTS, 3}, {ControlId::btndraw, 0}, {ControlId::udw20, 9}},
                   std::string(kHeader) +
                       "1\t0\t0\t0\t0\t0\t\r\nk:\tP(X>k):\r\n0\t1\r\n1\t0,75\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowLogicTest, InfoShowsTheInfoWindowAndNothingElse) {
    logic.MenuChosen(MenuId::Info1);
    logic.MenuChosen(MenuId::Info1);
    EXPECT_EQ(view.log, (Log{"info", "info"}));
}

// An event for the wrong kind of control is the front end's fault; it must not pass
// silently.
TEST_F(MainWindowLogicTest, EventsForTheWrongControlThrow) {
    EXPECT_THROW(logic.UpDownClicked(ControlId::lblw4), std::invalid_argument);
    EXPECT_THROW(logic.UpDownClicked(ControlId::Client), std::invalid_argument);
    EXPECT_THROW(logic.ButtonClicked(ControlId::udS), std::invalid_argument);
    EXPECT_THROW((void)logic.Image(ControlId::lblP), std::invalid_argument);
    EXPECT_TRUE(view.log.empty());
}

} // namespace

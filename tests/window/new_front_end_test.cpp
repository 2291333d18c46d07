// A new front end is its view: a keyboard front end written only of a view (the room's
// RecordingView, standing in for the toolkit's controls) and a table from its keys to the room's
// events. It shows what the other front ends show, with nothing of its own besides.
#include "window/error_box.h"
#include "window/export_name.h"
#include "window/main_window.h"
#include "window/recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qz::ControlId;

// The view of a toolkit whose save dialog fails, as a full disk would make it.
class FailingSaveView : public qz::RecordingView {
public:
    using RecordingView::RecordingView;
    void SaveExport(std::string_view) override { throw std::runtime_error("Kein Platz"); }
};

// The whole front end: keys to events, each under the one guard, the failure into its box.
template <typename View> class KeyFrontEnd {
public:
    // Started in the catalog's column: every text it shows is in it.
    explicit KeyFrontEnd(qz::Column column) : column_(column), view_(column) {
        Guarded([&] { logic_.FormShow(); });
    }

    // "+" and "-" step the up-down in focus, "next" moves the focus to the next up-down,
    // "einzel" and "verteilung" press the buttons, "<" and ">" read the previous or next entry of
    // the chart, "export" and "info" choose the menu's items.
    void Press(std::string_view key) {
        Guarded([&] {
            if (key == "+" || key == "-") {
                logic_.UserStepped(kUpDowns[focus_], key == "+" ? 1 : -1);
            } else if (key == "next") {
                focus_ = (focus_ + 1) % kUpDowns.size();
            } else if (key == "einzel") {
                logic_.ButtonClicked(ControlId::btncalc);
            } else if (key == "verteilung") {
                logic_.ButtonClicked(ControlId::btndraw);
                entry_ = 0;
            } else if (key == "<" || key == ">") {
                entry_ += key == ">" ? 1 : -1;
                entry_ = std::max(entry_, 0);
                logic_.EntryRead(entry_);
            } else if (key == "export") {
                logic_.MenuChosen(qz::MenuId::Diagrammexportieren1);
            } else if (key == "info") {
                logic_.MenuChosen(qz::MenuId::Info1);
            } else {
                throw std::invalid_argument("no key " + std::string(key));
            }
        });
    }

    const View& Shown() const { return view_; }
    const std::string& ErrorBox() const { return errorBox_; }

private:
    template <typename Handler> void Guarded(Handler handler) {
        qz::RunGuarded(handler, [&](const std::exception_ptr& failure) {
            errorBox_ = qz::ErrorBoxText(qz::FailureMessage(failure, column_), column_);
        });
    }

    // The step first, then the threshold, the maximum and the dice.
    static constexpr std::array<ControlId, 9> kUpDowns{
        ControlId::udTS, ControlId::udS,   ControlId::udmax, ControlId::udw4, ControlId::udw6,
        ControlId::udw8, ControlId::udw10, ControlId::udw12, ControlId::udw20};

    qz::Column column_;
    View view_;
    qz::MainWindowLogic logic_{view_, ','};
    std::size_t focus_ = 0;
    std::int32_t entry_ = 0;
    std::string errorBox_;
};

void PressAll(KeyFrontEnd<qz::RecordingView>& front, const std::vector<std::string_view>& keys) {
    for (const std::string_view key : keys) {
        front.Press(key);
    }
}

// The same session with the pointer and the up-downs' own steps, as the desktop runs it.
TEST(NewFrontEnd, ShowsWhatThePointerDrivenWindowShows) {
    KeyFrontEnd<qz::RecordingView> keys{qz::kFirstColumn};
    PressAll(keys, {"+", "+", "+", "+", "+", "+", "+", "einzel"});
    qz::RecordingView desktop{qz::kFirstColumn};
    qz::MainWindowLogic logic(desktop, ',');
    logic.FormShow();
    logic.UpDownMoved(ControlId::udTS, qz::kMinStep + 7); // the control stepped itself
    logic.UpDownClicked(ControlId::udTS);
    logic.ButtonClicked(ControlId::btncalc);
    EXPECT_EQ(keys.Shown().captions, desktop.captions);
    EXPECT_EQ(keys.Shown().captions.at(ControlId::lblP), "P(X>10)=0,4");

    PressAll(keys, {"verteilung", ">", ">", ">", ">", ">", ">", ">", ">", ">", ">"});
    logic.ButtonClicked(ControlId::btndraw);
    logic.PointerMoved(152, 40);
    EXPECT_EQ(keys.Shown().captions, desktop.captions);

    PressAll(keys, {"export", "info"});
    ASSERT_EQ(keys.Shown().exports.size(), 1u);
    EXPECT_EQ(keys.Shown().exports[0], logic.ExportFileBytes());
    EXPECT_EQ(keys.Shown().infoWindowsShown, 1);
    EXPECT_TRUE(keys.ErrorBox().empty());
}

TEST(NewFrontEnd, RangesAndFailuresComeFromTheRoom) {
    KeyFrontEnd<qz::RecordingView> keys{qz::kFirstColumn};
    PressAll(keys, {"next", "next"}); // the maximum
    for (int i = 0; i < 400; ++i) {
        keys.Press("+");
    }
    EXPECT_EQ(keys.Shown().Position(ControlId::udmax), qz::kMaxMaximum);
    EXPECT_EQ(keys.Shown().captions.at(ControlId::lblmax), std::to_string(qz::kMaxMaximum));
    keys.Press("?");
    EXPECT_EQ(keys.ErrorBox(), "no key ?.");

    KeyFrontEnd<FailingSaveView> failing{qz::kFirstColumn};
    failing.Press("export");
    EXPECT_EQ(failing.ErrorBox(), "Kein Platz.");
}

} // namespace

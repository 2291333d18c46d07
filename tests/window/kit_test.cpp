// The kit a front end builds on: the clamped position store, the user's step that fires an
// event only when the position changed, the readout by entry, the one handler guard.
#include "window/error_box.h"
#include "window/main_window.h"
#include "window/position_store.h"
#include "window/recording_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using qz::ControlId;

struct StoreCase {
    const char* name;
    ControlId upDown;
    std::int32_t set;
    std::int16_t kept;
    bool changed; // from the start position
};

class PositionStoreTest : public testing::TestWithParam<StoreCase> {};

TEST_P(PositionStoreTest, KeepsThePositionWithinTheRange) {
    qz::PositionStore store;
    EXPECT_EQ(store.Set(GetParam().upDown, GetParam().set), GetParam().changed);
    EXPECT_EQ(store.Get(GetParam().upDown), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionStoreTest,
    testing::Values(StoreCase{"StartAgain", ControlId::udS, 10, 10, false},
                    StoreCase{"Inside", ControlId::udS, 12, 12, true},
                    StoreCase{"BelowTheMinimum", ControlId::udTS, -5, qz::kMinStep, false},
                    StoreCase{"AboveTheMaximum", ControlId::udmax, 1'000'000,
                              static_cast<std::int16_t>(qz::kMaxMaximum), true},
                    StoreCase{"DieAtItsTop", ControlId::udw20, qz::kMaxCount,
                              static_cast<std::int16_t>(qz::kMaxCount), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PositionStore, StartsAtTheTablesStartAndRefusesOtherControls) {
    const qz::PositionStore store;
    for (const qz::Control& control : qz::kMainControls) {
        if (control.kind == qz::ControlKind::UpDown) {
            EXPECT_EQ(store.Get(control.id), control.range.start) << control.name;
        }
    }
    EXPECT_THROW((void)store.Get(ControlId::btncalc), std::invalid_argument);
    EXPECT_THROW((void)store.Get(ControlId::Client), std::invalid_argument);
}

// The step a front end reports: the label follows only a real change, so a press at the end of
// the range is no event, and the step's up-down fills the dice.
TEST(UserStepped, AnEventOnlyWhenThePositionChanged) {
    qz::RecordingView view{qz::kFirstColumn};
    qz::MainWindowLogic logic(view, ',');
    logic.FormShow();
    view.captions.clear();
    EXPECT_FALSE(logic.UserStepped(ControlId::udTS, -1)); // at its minimum already
    EXPECT_TRUE(view.captions.empty());
    EXPECT_TRUE(logic.UserStepped(ControlId::udTS, 5));
    EXPECT_EQ(view.captions.at(ControlId::lblTS), std::to_string(qz::kMinStep + 5));
    EXPECT_EQ(view.captions.count(ControlId::lblw4), 1u); // the step's pool into the dice
    EXPECT_TRUE(logic.UserStepped(ControlId::udS, 1'000'000));
    EXPECT_EQ(view.Position(ControlId::udS), qz::kMaxThreshold);
    EXPECT_FALSE(logic.UserStepped(ControlId::udS, 1));
    EXPECT_THROW(logic.UserStepped(ControlId::btndraw, 1), std::invalid_argument);
}

// The keyboard's readout: by entry, the same text the pointer over that entry's column gives.
TEST(EntryRead, GivesThePointersReadoutOfThatEntry) {
    qz::RecordingView view{qz::kFirstColumn};
    qz::MainWindowLogic logic(view, ',');
    logic.FormShow();
    logic.EntryRead(3);
    EXPECT_EQ(view.captions.at(ControlId::lblP), "P(X>10)="); // no table yet: nothing
    logic.UserStepped(ControlId::udTS, 7);
    logic.ButtonClicked(ControlId::btndraw);
    logic.PointerMoved(152, 40);
    const std::string byPointer = view.captions.at(ControlId::lblP);
    logic.EntryRead(0);
    EXPECT_EQ(view.captions.at(ControlId::lblP), "P(X>0)=1");
    logic.EntryRead(10);
    EXPECT_EQ(view.captions.at(ControlId::lblP), byPointer);
    logic.EntryRead(-4);
    EXPECT_EQ(view.captions.at(ControlId::lblP), "P(X>0)=1");
    logic.EntryRead(1000);
    EXPECT_EQ(view.captions.at(ControlId::lblP).rfind("P(X>20)=", 0), 0u);
}

TEST(RunGuarded, AFailureGoesToTheBoxAndNoFurther) {
    std::string shown;
    const auto show = [&](const std::exception_ptr& failure) {
        shown = qz::ErrorBoxText(qz::FailureMessage(failure, qz::kFirstColumn), qz::kFirstColumn);
    };
    EXPECT_TRUE(qz::RunGuarded([] {}, show));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(qz::RunGuarded([] { throw std::runtime_error("Datei nicht gefunden"); }, show));
    EXPECT_EQ(shown, "Datei nicht gefunden.");
    EXPECT_FALSE(qz::RunGuarded([] { throw 42; }, show));
    EXPECT_EQ(shown, "Unbekannter Fehler.");
    // A box that fails itself ends the event, not the program.
    EXPECT_FALSE(
        qz::RunGuarded([] { throw 1; }, [](const std::exception_ptr&) { throw std::bad_alloc(); }));
}

} // namespace

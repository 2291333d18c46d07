#pragma once

// The main window's own logic, without any toolkit. A front end creates the controls of
// window/controls.h, implements MainView over them, and passes the user's events to a
// MainWindowLogic; the logic says through the view what the controls show, and draws the
// chart into its retained images, which the front end copies to the screen when told.
//
// One thread: every call runs to completion before the next event is passed on. An
// exception out of an event (a failed export) is the front end's to show; nothing is rolled
// back.

#include "calculator/calculator.h"
#include "window/chart.h"
#include "window/controls.h"
#include "window/raster.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// What the logic needs of the toolkit's main window. Controls are named by their ControlId.
class MainView {
public:
    virtual ~MainView() = default;

    // An up-down's position, kept by the control within its range.
    virtual std::int16_t Position(ControlId upDown) const = 0;
    // Sets the position (the control keeps it within its range) and fires no event.
    virtual void SetPosition(ControlId upDown, std::int16_t position) = 0;
    // A label's caption; the label sizes itself to it (Control::alignment says which edge
    // stays).
    virtual void SetCaption(ControlId label, std::string_view text) = 0;
    // A button accepts clicks, or is greyed.
    virtual void SetEnabled(ControlId button, bool enabled) = 0;
    // An image's retained bitmap (MainWindowLogic::Image) has changed: show it at the next
    // repaint. Called after every drawing on the image, the first one included.
    virtual void ShowImage(ControlId image) = 0;
    // Shows the info window, or brings it to the front when it is shown already.
    virtual void ShowInfoWindow() = 0;
    // Asks the user where to save the export file and writes these bytes there, or offers
    // them as a download; nothing when the user cancels. Throws the file's error.
    virtual void SaveExport(std::string_view bytes) = 0;
    // After a command: the keyboard focus back on the button that ran it (greying both
    // buttons took it away), so that the next Space or Return reaches it again. Nothing where
    // the toolkit keeps the focus itself.
    virtual void FocusButton(ControlId /*button*/) {}
};

// The window's logic: value labels in step with their up-downs, the step table filling the
// dice, the two commands, the chart and its pointer readout, the info and export commands.
// It is the CalculatorWindow of the commands, over the view.
class MainWindowLogic : public CalculatorWindow {
public:
    explicit MainWindowLogic(MainView& view, char decimalSeparator = '.');

    // --- Events of the front end ---------------------------------------------------------
    // After a step of the user that changed an up-down's position (never when the program
    // set it): its value label shows the new position; the step's also applies the step.
    void UpDownClicked(ControlId upDown);
    // The user stepped an up-down by delta (below 0: down), from an arrow, a key or a wheel, in
    // a front end whose control does not step itself: the view's position moves within its
    // range, and only when it changed does UpDownClicked follow. Whether it changed.
    bool UserStepped(ControlId upDown, std::int32_t delta);
    // When the window is shown: the pointer marks reset, the step's pool into the dice.
    void FormShow();
    // A click on btncalc or btndraw runs its command; then the button gets the focus back.
    void ButtonClicked(ControlId button);
    // A pointer move that the chart receives (over the chart and not over a strip, or while
    // the chart holds the pointer), in chart coordinates: marks and readout.
    void PointerMoved(std::int32_t x, std::int32_t y);
    // The readout of the table's entry k (limited to the table) into the probability label, as
    // the pointer over its column would give it, for front ends read by the keyboard; nothing
    // before the first distribution. The marks stay where they are.
    void EntryRead(std::int32_t k);
    // A menu item chosen: Info1 shows the info window, Diagrammexportieren1 exports.
    void MenuChosen(MenuId item);

    // --- What the window shows and computes on -------------------------------------------
    // The pool of a step into the six dice up-downs and their labels (six zeros outside the
    // step table); nothing else changes.
    void ApplyStep(std::int32_t step);
    // The export file's bytes: the pool the table was computed from (the latest capture
    // while there is no table) and the table, with the current separator.
    std::string ExportFileBytes() const;
    // The retained image of imgP, imgcy or imgcx.
    const RetainedImage& Image(ControlId image) const;
    // The chart and its strips as one picture of the chart's area (window/chart.h).
    Raster ComposedChartArea(Pixel background, ChartLayers layers = ChartLayers::All) const {
        return ComposeChartArea(images_, background, layers);
    }

    // The separator of every probability text made from now on; texts already shown keep
    // theirs.
    void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }
    char DecimalSeparator() const { return decimalSeparator_; }

    CalculatorState& State() { return state_; }
    const CalculatorState& State() const { return state_; }

    // --- CalculatorWindow ----------------------------------------------------------------
    std::int16_t DiceCountPosition(int dieType) const override;
    std::int16_t ThresholdPosition() const override;
    std::int16_t MaximumPosition() const override;
    void SetProbabilityText(const std::string& text) override;
    void SetDistributionButtonEnabled(bool enabled) override;
    void SetSingleValueButtonEnabled(bool enabled) override;
    // The chart's redraw: imgP cleared and drawn anew, the maximum into lbldiamax.
    void RedrawChart(std::int32_t n) override;

private:
    void ShowPosition(ControlId upDown);

    MainView& view_;
    char decimalSeparator_;
    CalculatorState state_;
    ChartImages images_;
};

} // namespace qz

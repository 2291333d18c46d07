#pragma once

// The main window's own logic, without any toolkit. A front end creates the controls of
// window/controls.h, implements MainView over them, and passes the user's events to a
// MainWindowLogic; the logic keeps the positions and the table, says through the view what the
// controls show, and draws the chart into its retained images, which the front end copies to
// the screen when told.
//
// One thread: every call runs to completion before the next event is passed on. An
// exception out of an event (a failed export) is the front end's to show; nothing is rolled
// back.

#include "calculator/calculator.h"
#include "window/chart.h"
#include "window/controls.h"
#include "window/position_store.h"
#include "window/raster.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// What the logic needs of the toolkit's main window: it only shows. Controls are named by their
// ControlId; the positions, the table and every state are the logic's.
class MainView {
public:
    virtual ~MainView() = default;

    // Shows an up-down at this position (within its range: the logic keeps it so) and fires no
    // event.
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

// The window's logic: the up-downs' positions and their value labels, the step table filling
// the dice, the two commands on the positions it keeps, the chart and its readout, the info and
// export commands.
class MainWindowLogic {
public:
    explicit MainWindowLogic(MainView& view, char decimalSeparator = '.');

    // --- Events of the front end ---------------------------------------------------------
    // The user stepped an up-down by delta (below 0: down), from an arrow, a key or a wheel, in
    // a front end whose control does not step itself: the position moves within its range and
    // is shown, and only when it changed does UpDownClicked follow. Whether it changed.
    bool UserStepped(ControlId upDown, std::int32_t delta);
    // A toolkit's up-down that steps itself now stands at position, by the user's step or by
    // anything but the logic: the logic keeps it, within the range, and nothing else happens.
    // Whether it changed. A user's step then reports UpDownClicked.
    bool UpDownMoved(ControlId upDown, std::int32_t position);
    // After a step of the user that changed an up-down's position (never when the program
    // set it): its value label shows the new position; the step's also applies the step.
    void UpDownClicked(ControlId upDown);
    // When the window is shown: the pointer marks reset, the step's pool into the dice.
    void FormShow();
    // A click on btncalc or btndraw runs its command; then the button gets the focus back.
    void ButtonClicked(ControlId button);
    // A pointer move that the chart receives (over the chart and not over a strip, or while
    // the chart holds the pointer), in chart coordinates: marks and readout.
    void PointerMoved(std::int32_t x, std::int32_t y);
    // The readout of the table's entry k (limited to the table), for front ends read by the
    // keyboard: the pointer put on the entry's point of the curve (the middle of the columns
    // that read k, the curve's row there), so the marks point at it and the probability label
    // reads it; nothing before the first distribution.
    void EntryRead(std::int32_t k);
    // A menu item chosen: Info1 shows the info window, Diagrammexportieren1 exports.
    void MenuChosen(MenuId item);

    // --- What the window shows and computes on -------------------------------------------
    // An up-down's position as the logic keeps it; an id that is no up-down throws
    // std::invalid_argument.
    std::int16_t Position(ControlId upDown) const { return positions_.Get(upDown); }
    // The pool of a step into the six dice up-downs and their labels (six zeros outside the
    // step table); nothing else changes.
    void ApplyStep(std::int32_t step);
    // The chart's redraw from the table as it stands: imgP cleared and drawn anew for maximum
    // n, n into lbldiamax.
    void RedrawChart(std::int32_t n);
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

private:
    // The positions a command reads.
    Configuration Configured() const;
    // Both buttons greyed ("Verteilung" first) or accepting clicks again, in the same order.
    // Enabling is a plain last step, not a guard: a command that fails leaves them greyed, as
    // nothing is rolled back after a failure.
    void SetButtonsEnabled(bool enabled);
    void ShowPosition(ControlId upDown);
    void ShowReadout(std::int32_t entry);

    MainView& view_;
    char decimalSeparator_;
    PositionStore positions_;
    CalculatorState state_;
    ChartImages images_;
};

} // namespace qz

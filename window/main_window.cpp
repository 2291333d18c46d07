/*
 * Implements MainWindowLogic by turning front-end events into changes of the positions it keeps,
 * calculator runs on its CalculatorState and drawing into its retained images, with every visible
 * change reported through MainView. A step of an up-down updates its value label, and a step of
 * udTS also fills the six dice through ApplyStep. Both commands grey the buttons, compute from the
 * kept positions, show the result, then enable the buttons and give the focus back. Pointer moves,
 * and most keyboard readouts through EntryRead, go through ChartPointerMoved and then show both
 * strip images again.
 */
#include "window/main_window.h"

#include "export/distribution_file.h"
#include "probability/dice.h"
#include "probability/number_text.h"
#include "window/chart_geometry.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qz {

namespace {

// Client is excluded first, then any control whose kind is not UpDown; both throw
// std::invalid_argument naming the control.
void RequireUpDown(ControlId upDown) {
    if (upDown == ControlId::Client || ControlOf(upDown).kind != ControlKind::UpDown) {
        throw std::invalid_argument("no up-down: " + std::string(ControlName(upDown)));
    }
}

} // namespace

// The view is held by reference, so it must outlive this logic.
MainWindowLogic::MainWindowLogic(MainView& view, char decimalSeparator)
    : view_(view), decimalSeparator_(decimalSeparator) {}

void MainWindowLogic::ShowPosition(ControlId upDown) {
    view_.SetCaption(ControlOf(upDown).valueLabel, IntegerText(positions_.Get(upDown)));
}

// Precondition: entry indexes state_.distribution; the entry's value is widened to Extended and
// formatted with the current separator.
void MainWindowLogic::ShowReadout(std::int32_t entry) {
    view_.SetCaption(
        ControlId::lblP,
        ReadoutText(entry, WidenToExtended(state_.distribution[static_cast<std::size_t>(entry)]),
                    decimalSeparator_));
}

// Does not check that the position changed, which is the caller's rule; a udTS step overwrites
// whatever dice positions the user had set.
void MainWindowLogic::UpDownClicked(ControlId upDown) {
    RequireUpDown(upDown);
    ShowPosition(upDown);
    if (upDown == ControlId::udTS) {
        ApplyStep(positions_.Get(ControlId::udTS));
    }
}

// The store comes first, then the view, then the label. At the range's end nothing moves: Step
// clamps, returns false, and no view call follows.
bool MainWindowLogic::UserStepped(ControlId upDown, std::int32_t delta) {
    RequireUpDown(upDown);
    if (!positions_.Step(upDown, delta)) {
        return false;
    }
    view_.SetPosition(upDown, positions_.Get(upDown));
    UpDownClicked(upDown);
    return true;
}

// Only the store changes; no label or view call follows here.
bool MainWindowLogic::UpDownMoved(ControlId upDown, std::int32_t position) {
    RequireUpDown(upDown);
    return positions_.Set(upDown, position);
}

// Only the dice labels are shown; udTS keeps its stored position and its label is not touched.
void MainWindowLogic::FormShow() {
    state_.lastMarkX = 0;
    state_.lastMarkY = 0;
    ApplyStep(positions_.Get(ControlId::udTS));
}

Configuration MainWindowLogic::Configured() const {
    Configuration configuration;
    // diceCounts[i] is taken from kDiceUpDowns[i], so both lists share one order.
    for (std::size_t i = 0; i < kDiceUpDowns.size(); ++i) {
        configuration.diceCounts[i] = positions_.Get(kDiceUpDowns[i]);
    }
    configuration.threshold = positions_.Get(ControlId::udS);
    configuration.maximum = positions_.Get(ControlId::udmax);
    return configuration;
}

void MainWindowLogic::SetButtonsEnabled(bool enabled) {
    view_.SetEnabled(ControlId::btndraw, enabled);
    view_.SetEnabled(ControlId::btncalc, enabled);
}

void MainWindowLogic::ButtonClicked(ControlId button) {
    switch (button) {
    case ControlId::btncalc: {
        SetButtonsEnabled(false);
        // The label reads state_.threshold after the calculation has run on state_.
        const Extended p = CalculateSingleValue(state_, Configured());
        view_.SetCaption(ControlId::lblP, ReadoutText(state_.threshold, p, decimalSeparator_));
        SetButtonsEnabled(true);
        view_.FocusButton(button);
        return;
    }
    case ControlId::btndraw:
        SetButtonsEnabled(false);
        // The chart is redrawn for whatever maximum CalculateDistribution returns.
        RedrawChart(CalculateDistribution(state_, Configured()));
        SetButtonsEnabled(true);
        view_.FocusButton(button);
        return;
    default:
        throw std::invalid_argument("no button: " + std::string(ControlName(button)));
    }
}

// The readout changes only when ChartPointerMoved yields an entry; both strip images are shown on
// every move.
void MainWindowLogic::PointerMoved(std::int32_t x, std::int32_t y) {
    if (const std::optional<std::int32_t> entry = ChartPointerMoved(state_, images_, x, y)) {
        ShowReadout(*entry);
    }
    view_.ShowImage(ControlId::imgcy);
    view_.ShowImage(ControlId::imgcx);
}

void MainWindowLogic::EntryRead(std::int32_t k) {
    if (state_.distribution.empty()) {
        return;
    }
    const auto last = static_cast<std::int32_t>(state_.distribution.size() - 1);
    // k of -5 reads entry 0; k past the table reads the last entry.
    const std::int32_t entry = std::clamp(k, 0, last);
    const RetainedImage& chart = images_.imgP;
    std::int32_t first = -1;
    std::int32_t end = -1;
    // Every column is scanned. If columns 10 to 13 read the entry, first is 10 and end is 13, so
    // the pointer goes to column 11.
    for (std::int32_t x = 0; x < chart.Width(); ++x) {
        if (ReadoutIndex(chart.Width(), last, x) == entry) {
            first = first < 0 ? x : first;
            end = x;
        }
    }
    if (first < 0) {
        ShowReadout(entry); // a chart narrower than its table: no column reads the entry
        return;
    }
    const std::vector<ChartPoint> curve =
        CurvePoints(chart.Width(), chart.Height(), state_.distribution, last);
    // A curve without this entry falls back to the chart's middle row; the clamp keeps the row
    // inside the chart.
    const std::int32_t row = static_cast<std::size_t>(entry) < curve.size()
                                 ? curve[static_cast<std::size_t>(entry)].y
                                 : chart.Height() / 2;
    PointerMoved((first + end) / 2, std::clamp(row, 0, chart.Height() - 1));
}

void MainWindowLogic::MenuChosen(MenuId item) {
    switch (item) {
    case MenuId::Info1:
        view_.ShowInfoWindow();
        return;
    case MenuId::Diagrammexportieren1:
        // A throwing SaveExport leaves the exception to the front end; nothing here catches it.
        view_.SaveExport(ExportFileBytes());
        return;
    case MenuId::Datei1:
    case MenuId::Hilfe1:
        return; // menus of the bar open; they do nothing themselves
    }
}

// Each dice position is clamped by the store and the view gets the kept value, not the pool's raw
// one. The labels follow once all six positions are set, and no UpDownClicked is raised because
// the program set them.
void MainWindowLogic::ApplyStep(std::int32_t step) {
    const DicePool pool = PoolForStep(step);
    for (std::size_t i = 0; i < kDiceUpDowns.size(); ++i) {
        positions_.Set(kDiceUpDowns[i], pool[i]);
        view_.SetPosition(kDiceUpDowns[i], positions_.Get(kDiceUpDowns[i]));
    }
    for (const ControlId upDown : kDiceUpDowns) {
        ShowPosition(upDown);
    }
}

std::string MainWindowLogic::ExportFileBytes() const {
    // Reads only the state and the separator; nothing is drawn or shown.
    return DistributionFileText(ExportCounts(state_), state_.distribution, decimalSeparator_);
}

const RetainedImage& MainWindowLogic::Image(ControlId image) const {
    switch (image) {
    case ControlId::imgP:
        return images_.imgP;
    case ControlId::imgcy:
        return images_.imgcy;
    case ControlId::imgcx:
        return images_.imgcx;
    // Only the three chart images are retained here; any other id throws.
    default:
        throw std::invalid_argument("no image: " + std::string(ControlName(image)));
    }
}

// The view is told only after drawing, so the next repaint copies the new bitmap.
void MainWindowLogic::RedrawChart(std::int32_t n) {
    DrawDistribution(images_.imgP, state_.distribution, n);
    view_.SetCaption(ControlId::lbldiamax, IntegerText(n));
    view_.ShowImage(ControlId::imgP);
}

} // namespace qz

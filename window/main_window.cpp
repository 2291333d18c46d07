#include "window/main_window.h"

#include "export/distribution_file.h"
#include "probability/dice.h"
#include "probability/number_text.h"

#include <algorithm>
#include <stdexcept>

namespace qz {

MainWindowLogic::MainWindowLogic(MainView& view, char decimalSeparator)
    : view_(view), decimalSeparator_(decimalSeparator) {}

void MainWindowLogic::ShowPosition(ControlId upDown) {
    view_.SetCaption(ControlOf(upDown).valueLabel, IntegerText(view_.Position(upDown)));
}

void MainWindowLogic::UpDownClicked(ControlId upDown) {
    if (upDown == ControlId::Client || ControlOf(upDown).kind != ControlKind::UpDown) {
        throw std::invalid_argument("no up-down: " + std::string(ControlName(upDown)));
    }
    ShowPosition(upDown);
    if (upDown == ControlId::udTS) {
        ApplyStep(view_.Position(ControlId::udTS));
    }
}

bool MainWindowLogic::UserStepped(ControlId upDown, std::int32_t delta) {
    if (upDown == ControlId::Client || ControlOf(upDown).kind != ControlKind::UpDown) {
        throw std::invalid_argument("no up-down: " + std::string(ControlName(upDown)));
    }
    const std::int16_t before = view_.Position(upDown);
    const UpDownRange& range = ControlOf(upDown).range;
    view_.SetPosition(upDown, static_cast<std::int16_t>(std::clamp<std::int64_t>(
                                  std::int64_t{before} + delta, range.minimum, range.maximum)));
    if (view_.Position(upDown) == before) {
        return false;
    }
    UpDownClicked(upDown);
    return true;
}

void MainWindowLogic::FormShow() {
    state_.lastMarkX = 0;
    state_.lastMarkY = 0;
    ApplyStep(view_.Position(ControlId::udTS));
}

void MainWindowLogic::ButtonClicked(ControlId button) {
    switch (button) {
    case ControlId::btncalc:
        CalculateSingleValue(state_, *this, decimalSeparator_);
        view_.FocusButton(button);
        return;
    case ControlId::btndraw:
        CalculateDistribution(state_, *this);
        view_.FocusButton(button);
        return;
    default:
        throw std::invalid_argument("no button: " + std::string(ControlName(button)));
    }
}

void MainWindowLogic::PointerMoved(std::int32_t x, std::int32_t y) {
    ChartPointerMoved(state_, images_, *this, x, y, decimalSeparator_);
    view_.ShowImage(ControlId::imgcy);
    view_.ShowImage(ControlId::imgcx);
}

void MainWindowLogic::EntryRead(std::int32_t k) {
    if (state_.distribution.empty()) {
        return;
    }
    const auto last = static_cast<std::int32_t>(state_.distribution.size() - 1);
    const std::int32_t entry = std::clamp(k, 0, last);
    SetProbabilityText(
        ReadoutText(entry, WidenToExtended(state_.distribution[static_cast<std::size_t>(entry)]),
                    decimalSeparator_));
}

void MainWindowLogic::MenuChosen(MenuId item) {
    switch (item) {
    case MenuId::Info1:
        view_.ShowInfoWindow();
        return;
    case MenuId::Diagrammexportieren1:
        view_.SaveExport(ExportFileBytes());
        return;
    case MenuId::Datei1:
    case MenuId::Hilfe1:
        return; // menus of the bar open; they do nothing themselves
    }
}

void MainWindowLogic::ApplyStep(std::int32_t step) {
    const DicePool pool = PoolForStep(step);
    for (std::size_t i = 0; i < kDiceUpDowns.size(); ++i) {
        view_.SetPosition(kDiceUpDowns[i], static_cast<std::int16_t>(pool[i]));
    }
    // Read back: the labels show what the controls keep.
    for (const ControlId upDown : kDiceUpDowns) {
        ShowPosition(upDown);
    }
}

std::string MainWindowLogic::ExportFileBytes() const {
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
    default:
        throw std::invalid_argument("no image: " + std::string(ControlName(image)));
    }
}

std::int16_t MainWindowLogic::DiceCountPosition(int dieType) const {
    return view_.Position(kDiceUpDowns.at(static_cast<std::size_t>(dieType)));
}

std::int16_t MainWindowLogic::ThresholdPosition() const {
    return view_.Position(ControlId::udS);
}

std::int16_t MainWindowLogic::MaximumPosition() const {
    return view_.Position(ControlId::udmax);
}

void MainWindowLogic::SetProbabilityText(const std::string& text) {
    view_.SetCaption(ControlId::lblP, text);
}

void MainWindowLogic::SetDistributionButtonEnabled(bool enabled) {
    view_.SetEnabled(ControlId::btndraw, enabled);
}

void MainWindowLogic::SetSingleValueButtonEnabled(bool enabled) {
    view_.SetEnabled(ControlId::btncalc, enabled);
}

void MainWindowLogic::RedrawChart(std::int32_t n) {
    DrawDistribution(images_.imgP, state_.distribution, n);
    view_.SetCaption(ControlId::lbldiamax, IntegerText(n));
    view_.ShowImage(ControlId::imgP);
}

} // namespace qz

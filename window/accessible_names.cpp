/*
 * Builds the spoken names of the up-downs, the chart and the step buttons, and the chart's
 * description, from group box captions and catalog texts in the requested column.
 */
#include "window/accessible_names.h"

#include "probability/dice.h"
#include "probability/number_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cstddef>

namespace qz {

std::string AccessibleName(ControlId control, Column column) {
    switch (control) {
    case ControlId::udTS:
        return ControlOf(ControlId::GroupBox4).caption.Shown(column);
    case ControlId::udS:
        return ControlOf(ControlId::GroupBox2).caption.Shown(column);
    case ControlId::udmax:
        return std::string(Text(TextId::MaximumName, column));
    case ControlId::imgP:
        return ControlOf(ControlId::GroupBox5).caption.Shown(column);
    default:
        break;
    }
    // A die up-down's position in kDiceUpDowns indexes kDieTypes for its label; any control
    // neither listed there nor named above gets an empty name.
    const auto die = std::find(kDiceUpDowns.begin(), kDiceUpDowns.end(), control);
    if (die == kDiceUpDowns.end()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(die - kDiceUpDowns.begin());
    return TextWith(TextId::DiceCountName, kDieTypes[index].label, column);
}

std::string StepUpName(ControlId upDown, Column column) {
    return TextWith(TextId::StepUpName, AccessibleName(upDown, column), column);
}

std::string StepDownName(ControlId upDown, Column column) {
    return TextWith(TextId::StepDownName, AccessibleName(upDown, column), column);
}

std::string ChartDescription(std::int32_t maximum, std::string_view readout, Column column) {
    // No distribution drawn yet: only the empty-chart text, never a readout.
    if (maximum < 1) {
        return std::string(Text(TextId::ChartEmpty, column));
    }
    std::string text = TextWith(TextId::ChartDescription, IntegerText(maximum), column);
    // The readout sentence is appended only once the pointer has read something.
    if (!readout.empty()) {
        text += TextWith(TextId::ChartReadout, readout, column);
    }
    return text;
}

} // namespace qz

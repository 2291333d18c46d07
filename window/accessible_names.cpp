#include "window/accessible_names.h"

#include "probability/dice.h"
#include "probability/number_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cstddef>

namespace qz {

std::string AccessibleName(ControlId control) {
    switch (control) {
    case ControlId::udTS:
        return ControlOf(ControlId::GroupBox4).caption.Shown();
    case ControlId::udS:
        return ControlOf(ControlId::GroupBox2).caption.Shown();
    case ControlId::udmax:
        return std::string(Text(TextId::MaximumName));
    case ControlId::imgP:
        return ControlOf(ControlId::GroupBox5).caption.Shown();
    default:
        break;
    }
    const auto die = std::find(kDiceUpDowns.begin(), kDiceUpDowns.end(), control);
    if (die == kDiceUpDowns.end()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(die - kDiceUpDowns.begin());
    return TextWith(TextId::DiceCountName, kDieTypes[index].label);
}

std::string StepUpName(ControlId upDown) {
    return TextWith(TextId::StepUpName, AccessibleName(upDown));
}

std::string StepDownName(ControlId upDown) {
    return TextWith(TextId::StepDownName, AccessibleName(upDown));
}

std::string ChartDescription(std::int32_t maximum, std::string_view readout) {
    if (maximum < 1) {
        return std::string(Text(TextId::ChartEmpty));
    }
    std::string text = TextWith(TextId::ChartDescription, IntegerText(maximum));
    if (!readout.empty()) {
        text += TextWith(TextId::ChartReadout, readout);
    }
    return text;
}

} // namespace qz

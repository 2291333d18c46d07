#pragma once

// The names and descriptions that assistive technology speaks, the same in every front end, in
// the catalog's column the front end shows.

#include "texts/texts.h"
#include "window/controls.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// What an up-down sets (the step's and the threshold's: their group box's caption, the
// maximum "Maximalwert", a die count "Anzahl W4"), or the chart's name.
std::string AccessibleName(ControlId control, Column column);
// The names of an up-down's two step buttons, where a front end has them ("Anzahl W4
// erhöhen").
std::string StepUpName(ControlId upDown, Column column);
std::string StepDownName(ControlId upDown, Column column);
// The chart's description: which entries the drawn distribution has and, when the pointer
// has read one since, the readout; before the first distribution (maximum < 1) that there is
// none.
std::string ChartDescription(std::int32_t maximum, std::string_view readout, Column column);

} // namespace qz

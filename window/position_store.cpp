/*
 * Keeps each up-down's position, clamped into its control's range. Every access first checks that
 * the id is an up-down, so other ids throw before the array is touched.
 */
#include "window/position_store.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace qz {

namespace {

const Control& UpDownOf(ControlId upDown) {
    if (upDown == ControlId::Client || ControlOf(upDown).kind != ControlKind::UpDown) {
        throw std::invalid_argument("no up-down: " + std::string(ControlName(upDown)));
    }
    return ControlOf(upDown);
}

} // namespace

// Indexed by the ControlId value: every control in kMainControls, up-down or not, starts at its
// range.start.
PositionStore::PositionStore() {
    for (const Control& control : kMainControls) {
        positions_[static_cast<std::size_t>(control.id)] = control.range.start;
    }
}

std::int16_t PositionStore::Get(ControlId upDown) const {
    UpDownOf(upDown);
    return positions_[static_cast<std::size_t>(upDown)];
}

bool PositionStore::Set(ControlId upDown, std::int32_t position) {
    const UpDownRange& range = UpDownOf(upDown).range;
    const auto kept =
        static_cast<std::int16_t>(std::clamp<std::int32_t>(position, range.minimum, range.maximum));
    std::int16_t& stored = positions_[static_cast<std::size_t>(upDown)];
    const bool changed = stored != kept;
    stored = kept;
    return changed;
}

} // namespace qz

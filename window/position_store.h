#pragma once

// The up-downs' positions as the controls keep them: each within its range (window/controls.h),
// from its start. The window's logic keeps its positions in it, the recording view what it was
// shown.

#include "window/controls.h"

#include <array>
#include <cstdint>

namespace qz {

class PositionStore {
public:
    // Every up-down at its start.
    PositionStore();

    // An up-down's position; an id that is no up-down throws std::invalid_argument.
    std::int16_t Get(ControlId upDown) const;
    // The position, limited to the range; whether it changed.
    bool Set(ControlId upDown, std::int32_t position);
    // delta steps up (below 0: down), limited to the range; whether the position changed.
    bool Step(ControlId upDown, std::int32_t delta) {
        return Set(upDown, std::int32_t{Get(upDown)} + delta);
    }

private:
    std::array<std::int16_t, kMainControlCount> positions_{};
};

} // namespace qz

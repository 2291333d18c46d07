/*
 * Counts the steps an arrow held for a given time makes.
 */
#include "window/held_repeat.h"

namespace qz {

int StepsWhileHeld(int heldMs) {
    if (heldMs < kRepeatDelayMs) {
        return 1;
    }
    // Held 650 ms: 2 + (650 - 400) / 100 = 4 steps.
    return 2 + (heldMs - kRepeatDelayMs) / kRepeatIntervalMs;
}

} // namespace qz

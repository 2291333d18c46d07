#pragma once

// The held up-down's repeat, the same in every front end.

namespace qz {

// A press steps once at once; held, the arrow steps again after the delay and then after
// every interval, never faster: slow enough to let go on the value wanted.
inline constexpr int kRepeatDelayMs = 400;
inline constexpr int kRepeatIntervalMs = 100;

// The steps an arrow held for heldMs makes, the first one of the press included.
int StepsWhileHeld(int heldMs);

} // namespace qz

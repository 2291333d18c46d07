#pragma once

namespace qz {

// Screen places in the desktop's coordinates (Qt: device-independent pixels; Win32: the
// monitor's pixels). Width and height are never negative.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where a window's outer top-left corner goes: the designed place when the whole frame
// (frameWidth x frameHeight, title bar and borders included) lies inside the available area
// (the screen without its panels), otherwise moved just enough along each axis to fit. A
// frame larger than the area keeps its top-left corner in it, so the title bar and the close
// box stay reachable.
ScreenPoint PlaceWindow(ScreenPoint designed, int frameWidth, int frameHeight,
                        ScreenRect available);

} // namespace qz

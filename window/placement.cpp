#include "window/placement.h"

#include <algorithm>

namespace qz {

namespace {

// One axis: into [start, start + length) if it fits, else flush with the start.
int PlaceOnAxis(int designed, int size, int start, int length) {
    const long long end = static_cast<long long>(start) + length;
    long long place = designed;
    place = std::min(place, end - size);
    place = std::max(place, static_cast<long long>(start));
    return static_cast<int>(place);
}

} // namespace

ScreenPoint PlaceWindow(ScreenPoint designed, int frameWidth, int frameHeight,
                        ScreenRect available) {
    return {PlaceOnAxis(designed.x, frameWidth, available.left, available.width),
            PlaceOnAxis(designed.y, frameHeight, available.top, available.height)};
}

} // namespace qz

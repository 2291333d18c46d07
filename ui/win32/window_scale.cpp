/*
 * Maps design pixels to screen pixels at a given dpi, and back.
 */
#include "ui/win32/window_scale.h"

#include <cstdint>

namespace qz::win32 {

int Scaled(int designPixels, int dpi) {
    const std::int64_t product = std::int64_t{designPixels} * dpi;
    const std::int64_t half = kDesignDpi / 2;
    // At 144 dpi, 1 gives 2 and -1 gives -2.
    return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi
                                         : -((-product + half) / kDesignDpi));
}

int DesignPixel(int screenPixels, int dpi) {
    if (dpi <= 0) {
        return screenPixels;
    }
    const std::int64_t product = std::int64_t{screenPixels} * kDesignDpi;
    const std::int64_t quotient = product / dpi;
    // At 144 dpi, -1 gives -1, not the truncated 0; a dpi of zero or less returns the input.
    return static_cast<int>(product % dpi < 0 ? quotient - 1 : quotient);
}

} // namespace qz::win32

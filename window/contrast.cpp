#include "window/contrast.h"

#include <cstdint>

namespace qz {

Pixel MarkColourOn(Pixel face) {
    const std::uint32_t red = (face >> 16) & 0xffu;
    const std::uint32_t green = (face >> 8) & 0xffu;
    const std::uint32_t blue = face & 0xffu;
    // Rec. 601 luma in thousandths, integers only.
    const std::uint32_t luma = 299 * red + 587 * green + 114 * blue;
    return luma >= 118 * 1000 ? kBlack : kWhite;
}

} // namespace qz

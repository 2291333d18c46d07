#pragma once

// The pointer marks on the transparent strips lie on the window's face: they are black, unless
// the face is so dark (a high-contrast scheme) that white stands out more.

#include "window/raster.h"

namespace qz {

// Black on a light face, white on a dark one: the split lies at the grey on which both
// contrast equally (about 118 of 255 in luma).
Pixel MarkColourOn(Pixel face);

} // namespace qz

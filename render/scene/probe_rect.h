// The part of a requested depth-probe rectangle that lies inside the scene.
#pragma once

#include <cstdint>

#include "render/scene/records.h"

namespace korvel {

// rect cut to [0, width) x [0, height); an empty rect (0 x 0 at the origin) when nothing is left.
PixelRect clippedRect(PixelRect rect, uint32_t width, uint32_t height);

}  // namespace korvel

// The null backend: one "Null Device" with fixed limits; every other operation answers 1.
#pragma once

#include "render/vesk/vesk.h"

namespace vesk::null {

VeskResult createInstance(const VeskInstanceInfo* info, VeskInstance** instance);

}  // namespace vesk::null

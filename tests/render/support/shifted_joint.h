// A skin-palette joint for scene tests that moves along x and turns nothing.
#pragma once

#include "render/scene/records.h"

namespace korvel::testing {

inline Joint shifted(float dx) {
    Joint j;
    j.position[0] = {1, 0, 0, dx};
    j.position[1] = {0, 1, 0, 0};
    j.position[2] = {0, 0, 1, 0};
    j.normal[0] = {1, 0, 0, 0};
    j.normal[1] = {0, 1, 0, 0};
    j.normal[2] = {0, 0, 1, 0};
    return j;
}

}  // namespace korvel::testing

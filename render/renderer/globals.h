// The per-frame constant block every shader reads at set 0, binding 0; the UI pass reads
// viewport only, the scene shaders the rest (render/scene/shaders/globals.glsl names each field).
#pragma once

#include <cstdint>

#include "render/renderer/impl.h"

namespace korvel {

struct Globals {
    float vp[16], sunVP[16], invVP[16];
    float eyeTime[4], sunFog[4], sunExposure[4], viewport[4], resolution[4];
    uint32_t grid[4], layoutInfo[4];
    float extent[4], forward[4], outline[4], volumes[4];
    float captureVP[8][16];
    float captureEye[8][4];
    float worldUp[4], projection[4];
};
static_assert(sizeof(Globals) == globalsBytes);

}  // namespace korvel

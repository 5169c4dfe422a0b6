// What one scene frame draws, prepared before its commands are recorded.
#pragma once

#include <cstdint>
#include <filesystem>

#include "render/scene/state.h"
#include "render/scene/records.h"

namespace korvel {

// The collider volumes' instances follow the draws' in the instance buffer.
struct ScenePlan {
    PreparedDraws draws;
    DispatchSize dispatch;
    uint32_t firstVolume = 0;
    uint32_t volumeCount = 0;
    bool volumePass = false;
    bool outlines = false;
    // Where the scene alone is written after the frame; empty for nowhere.
    std::filesystem::path sceneScreenshot;
    // The depth probe inside the scene, or none.
    PixelRect probe;
    // Capture views drawn this frame (the first of scene.captures).
    uint32_t captureCount = 0;
    // The scene's effect, or none.
    const EffectRecord* effect = nullptr;
};

// The device's limits as the scene's preparation takes them.
SceneLimits sceneLimits(const VeskDeviceInfo& info);

}  // namespace korvel

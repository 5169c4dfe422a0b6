// Full-scene frames of a renderer built in full-scene mode: registered meshes, and frames that
// draw a camera's view of lights and draw items under the UI mesh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "render/scene/procedural_mesh.h"
#include "render/renderer/renderer.h"
#include "render/scene/records.h"

namespace korvel {

struct UiMesh;

struct SceneFrame {
    Camera camera;
    std::span<const Light> lights;
    std::span<const DrawItem> draws;
    SceneSettings settings;
    // Replaced stages ("projectSurface", "projectVertexMainRigid", "projectVertexMainSkin",
    // "projectSky") for draws naming an effect material and for the sky, and the parameter block
    // they read at binding 14.
    SceneEffect effect;
    // When not empty, the scene alone (post-processed, without volumes, outlines and UI) is also
    // written there as PNG after the frame.
    std::filesystem::path sceneScreenshot;
    // Scene pixels whose depth is copied after this frame and read at the next scene frame's
    // wait (the part inside the scene); none when empty.
    PixelRect depthProbe;
};

// One vertex's skin: four joints of the draw's palette and their weights, which sum to 1.
struct JointWeights {
    uint16_t joints[4] = {};
    float weights[4] = {};
};
static_assert(sizeof(JointWeights) == 24);

// The mesh number draw items name; its buffers move to device memory before the next scene
// frame. A skinned mesh has one JointWeights per vertex and is drawn with a palette of at least
// its largest joint + 1 joints. Throws std::invalid_argument "Skin vertex count mismatch",
// "Invalid skin weight" (negative or not a number), "Unnormalized skin weights" (a sum further
// than 0.0001 from 1) and "Mesh must contain valid indexed triangles".
uint32_t registerSceneMesh(Renderer& renderer, const Mesh& mesh, std::span<const JointWeights> skin = {});

// Draws the scene at width x height (the scene targets follow that size), the UI mesh (may be
// null) on top with texture index, presents it, and writes a screenshot when the path is not
// empty. Throws std::logic_error on a UI-only renderer and the frame's and scene's errors.
void drawSceneFrame(Renderer& renderer, int32_t width, int32_t height, const SceneFrame& frame, const UiMesh* ui,
                    int32_t textureIndex, const std::filesystem::path& screenshot);

}  // namespace korvel

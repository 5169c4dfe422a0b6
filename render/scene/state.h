// What a full-scene renderer holds beyond the UI path: its pipelines, buffers, targets and meshes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "render/renderer/gpu_buffer.h"
#include "render/renderer/math.h"
#include "render/scene/records.h"
#include "render/vesk/vesk.h"

namespace korvel {

// One renderer texture: the image and its view, made and destroyed together.
struct TextureRecord {
    VeskHandle image = 0;
    VeskHandle view = 0;
};

// Vesk's texture formats of the scene path.
inline constexpr uint32_t rgba16Float = 21;
inline constexpr uint32_t r32Float = 24;
inline constexpr uint32_t d32Float = 91;

inline constexpr uint32_t shadowMapSize = 2048;

// The graphics pipelines of full-scene mode, in the order they are made.
enum ScenePipeline : uint32_t {
    pipelineShadow,
    pipelineMain,
    pipelineMainBlended,
    pipelineSky,
    pipelineBright,
    pipelineHorizontal,
    pipelineVertical,
    pipelinePost,
    pipelineUi,
    pipelineSkinnedShadow,
    pipelineSkinned,
    pipelineSkinnedBlended,
    pipelineMask,
    pipelineSkinnedMask,
    pipelineOutline,
    pipelineOverview,
    pipelineVolume,
    pipelineVolumeComposite,
    pipelineCapture,
    pipelineSkinnedCapture,
    scenePipelineCount
};

// The size-dependent images of the scene pass, remade by every resize.
struct SceneTargets {
    TextureRecord depth;
    TextureRecord colour;
    TextureRecord bright;
    TextureRecord blur;
    TextureRecord bloom;
};

// A registered mesh: its buffers (upload memory until made resident), bounds and skin.
struct SceneMesh {
    GpuBuffer vertices;
    GpuBuffer indices;
    GpuBuffer skin;
    uint32_t count = 0;
    uint32_t jointCount = 0;
    Vec3 centre;
    Vec3 halfExtent;
    bool uploadPending = false;
};

// An image drawn over the frame, with the depth it is drawn against; made on first use.
struct OverlayTarget {
    TextureRecord colour;
    TextureRecord depth;
};

// The colour and depth a capture view renders into, size x size.
struct CaptureTarget {
    OverlayTarget images;
    uint32_t size = 0;
};

struct EffectProgram;

// The image of a render-graph slot of an effect.
struct EffectSlotImage {
    TextureRecord texture;
    uint32_t width = 0;
    uint32_t height = 0;
};

// A post-processing step of an effect: its pipeline, the set carrying its inputs at bindings
// 15-22, and the slot image it writes (-1: the frame, in place of post-processing).
struct EffectStepRecord {
    VeskHandle pipeline = 0;
    VeskHandle set = 0;
    int32_t output = -1;
    // Per input binding: a slot image, or -1 for the scene colour.
    std::array<int32_t, 8> inputs{-1, -1, -1, -1, -1, -1, -1, -1};
};

// What an effect's program was built into: its surfaces by [skinned][blended][mirrored]
// (mirrored draws turn the winding when the program culls), its shadow and capture stages, its sky or none, its slot
// images (in the program's order) and its post-processing steps. Fresh images are cleared by the next frame before
// anything reads them.
struct EffectRecord {
    std::shared_ptr<const EffectProgram> program;
    std::array<VeskHandle, 8> surfaces{};
    // Shadow pipelines by [skinned][mirrored] where the program replaces that vertex stage, else 0.
    std::array<VeskHandle, 4> shadows{};
    // Capture-view pipelines by [skinned][mirrored] where the program replaces that vertex stage, else 0.
    std::array<VeskHandle, 4> captures{};
    VeskHandle sky = 0;
    std::vector<EffectSlotImage> images;
    std::vector<EffectStepRecord> steps;
    // The program's inputs of its surfaces and sky: a slot image, or -1 for the scene colour.
    std::array<int32_t, 8> inputs{-1, -1, -1, -1, -1, -1, -1, -1};
    // Sets of the effect's draws by their texture index, carrying the program's inputs; the sky
    // takes the white texture's (-1).
    std::vector<std::pair<int32_t, VeskHandle>> drawSets;
    // Set when the images are made, cleared by the frame that first records them.
    mutable bool freshImages = false;
};

// What one scene frame draws (render/scene/plan.h), made and freed by the scene code.
struct ScenePlan;
struct ScenePlanDeleter {
    void operator()(ScenePlan* plan) const;
};
using ScenePlanPointer = std::unique_ptr<ScenePlan, ScenePlanDeleter>;

struct SceneResources {
    std::array<VeskHandle, scenePipelineCount> pipelines{};
    VeskHandle cluster = 0;
    GpuBuffer instances;
    GpuBuffer effectParameters;
    GpuBuffer lights;
    GpuBuffer lightMasks;
    GpuBuffer palettes;
    TextureRecord shadowMap;
    SceneTargets targets;
    bool targetsExist = false;
    OverlayTarget silhouette;
    OverlayTarget volume;
    // A set of the scene layout whose draw texture is the volume image, for its composite.
    VeskHandle volumeSet = 0;
    // Set 1 of each outline colour of the silhouette pass, and the colours they name.
    std::vector<VeskHandle> outlineSets;
    GpuBuffer outlineColours;
    // Per capture view, set 1 of its pass: the view's slot and the light list's length.
    std::vector<VeskHandle> captureSets;
    GpuBuffer captureViewBlock;
    // The farthest scene depth of each 4 x 4 block at quarter size, its read-back buffer and the
    // values of the last frame read back (row after row); pending until the next wait reads them.
    TextureRecord overviewImage;
    GpuBuffer overviewReadback;
    uint32_t overviewRowPitch = 0;
    bool overviewPending = false;
    std::vector<float> overview;
    // One target per capture view of the last effect with world views; a resize drops them.
    std::vector<CaptureTarget> captures;
    // The depth rectangle a frame copied, its read-back buffer, and the depths of the last one
    // read (row after row); pending until the next scene frame's wait reads it.
    PixelRect probeRect;
    GpuBuffer probeReadback;
    uint32_t probeRowPitch = 0;
    bool probePending = false;
    std::vector<float> probe;
    // Mesh number of the unit box collider volumes are drawn with; 0 until the first volume.
    uint32_t unitBox = 0;
    // Buffer handles the texture sets were last written with; a grown buffer rewrites them.
    std::array<VeskHandle, 4> boundBuffers{};
    std::vector<SceneMesh> meshes;
    // One record per effect program seen, dropped whenever the pipelines are made again.
    std::vector<EffectRecord> effects;
};

}  // namespace korvel

// The full-scene pipeline set: the light-grid compute pipeline and the graphics pipelines of
// the scene passes, made together and swapped in only when every one of them was made.
#include <array>

#include "render/renderer/impl.h"
#include "render/renderer/vesk_check.h"

namespace korvel {
namespace {

// Stand-in colour formats resolved when the set is made.
constexpr uint32_t swapchainColour = ~0u;

// One row of the pipeline table. An empty fragment name goes with colour 0 in the shadow rows,
// which write depth only. In the scene rows, streams is 2 for rigid meshes and 3 for skinned ones,
// while the screenVS rows take no vertex stream.
struct SceneSpec {
    ScenePipeline slot;
    const char* vertex;
    const char* fragment;
    uint32_t colour;
    uint32_t streams;
    bool depthTarget;
    bool depthTest;
    bool blend;
};

// Rows may stand in any order, because each result is stored under its slot. The length is fixed
// by scenePipelineCount, so a new slot needs a row of its own; too few rows would leave
// zero-filled ones with null shader names.
constexpr std::array<SceneSpec, scenePipelineCount> sceneSpecs{{
    {pipelineShadow, "sunVS", "", 0, 2, true, true, false},
    {pipelineMain, "mainVS", "mainPS", rgba16Float, 2, true, true, false},
    {pipelineMainBlended, "mainVS", "mainPS", rgba16Float, 2, true, true, true},
    {pipelineSky, "screenVS", "skyPS", rgba16Float, 0, true, false, false},
    {pipelineBright, "screenVS", "brightPS", rgba16Float, 0, false, false, false},
    {pipelineHorizontal, "screenVS", "horizontalPS", rgba16Float, 0, false, false, false},
    {pipelineVertical, "screenVS", "verticalPS", rgba16Float, 0, false, false, false},
    {pipelinePost, "screenVS", "postPS", swapchainColour, 0, false, false, false},
    {pipelineUi, "uiVS", "uiPS", swapchainColour, 1, false, false, true},
    {pipelineSkinnedShadow, "skinSunVS", "", 0, 3, true, true, false},
    {pipelineSkinned, "skinVS", "mainPS", rgba16Float, 3, true, true, false},
    {pipelineSkinnedBlended, "skinVS", "mainPS", rgba16Float, 3, true, true, true},
    {pipelineMask, "mainVS", "maskPS", VESK_FORMAT_RGBA8_UNORM, 2, true, true, false},
    {pipelineSkinnedMask, "skinVS", "maskPS", VESK_FORMAT_RGBA8_UNORM, 3, true, true, false},
    {pipelineOutline, "screenVS", "outlinePS", swapchainColour, 0, false, false, true},
    {pipelineOverview, "screenVS", "overviewPS", r32Float, 0, false, false, false},
    {pipelineVolume, "volumeVS", "volumePS", VESK_FORMAT_RGBA8_UNORM, 2, true, true, false},
    {pipelineVolumeComposite, "screenVS", "volumeCompositePS", swapchainColour, 0, false, false, true},
    {pipelineCapture, "captureVS", "capturePS", rgba16Float, 2, true, true, false},
    {pipelineSkinnedCapture, "captureSkinVS", "capturePS", rgba16Float, 3, true, true, false},
}};

}  // namespace

// Can run again to replace a loaded set: everything is built in locals first, and the current set
// is touched only after the last creation has succeeded.
void Renderer::Impl::loadScenePipelines() {
    std::array<VeskHandle, scenePipelineCount> made{};
    VeskHandle cluster = 0;
    try {
        cluster = createClusterPipeline();
        for (const SceneSpec& s : sceneSpecs) {
            // The swapchain format is known only at run time, so pipelinePost gets swapFormat here
            // while pipelineMain keeps rgba16Float.
            const uint32_t colour = s.colour == swapchainColour ? swapFormat : s.colour;
            made[s.slot] =
                createPipeline({s.vertex, s.fragment, colour, s.streams, s.depthTarget, s.depthTest, s.blend});
        }
    } catch (...) {
        // The array starts zeroed, so a non-zero entry is a pipeline made before the failure.
        for (const VeskHandle p : made)
            if (p != 0) veskDestroyGraphicsPipeline(device, p);
        if (cluster != 0) veskDestroyComputePipeline(device, cluster);
        throw;
    }
    // Submitted frames may still use the old pipelines, so the device must be idle before they are
    // destroyed.
    checkVesk(veskWaitIdle(device), "veskWaitIdle(device)");
    destroyEffects();
    // On a first load, slots that are still 0 are skipped.
    for (const VeskHandle p : scene.pipelines)
        if (p != 0) veskDestroyGraphicsPipeline(device, p);
    if (scene.cluster != 0) veskDestroyComputePipeline(device, scene.cluster);
    scene.pipelines = made;
    scene.cluster = cluster;
    // Shares the handle held in scene.pipelines, so it must be renewed with each new set.
    uiPipeline = made[pipelineUi];
}

}  // namespace korvel

// Capture views of a scene frame: the cameras of the effect's world views in the constant block,
// their colour and depth targets, and one pass per view drawing the draws routed to it.
#include <cstring>
#include <vector>

#include "render/renderer/globals.h"
#include "render/renderer/impl.h"
#include "render/scene/scene.h"
#include "render/scene/plan.h"
#include "render/scene/effect_checks.h"
#include "render/renderer/vesk_check.h"

namespace korvel {
namespace {

constexpr uint32_t captureColourUsage =
    VESK_TEXTURE_USAGE_SAMPLED | VESK_TEXTURE_USAGE_RENDER_TARGET | VESK_TEXTURE_USAGE_COPY_SOURCE;

}  // namespace

// Writes each world view's matrix and eye into the constant block and returns the same matrices in
// the same order. The index v names one view throughout: here, in scene.captures and in the draw
// batches' view key.
std::vector<Mat4> Renderer::Impl::captureViews(const SceneEffect& effect, Globals& g) const {
    if (!effect.program) return {};
    const std::vector<EffectWorldView>& views = effect.program->worldViews;
    // Checked before the loop because v indexes the block's capture slots.
    checkWorldViewCount(views.size());
    std::vector<Mat4> matrices;
    for (std::size_t v = 0; v < views.size(); ++v) {
        const EffectWorldView& w = views[v];
        matrices.push_back(captureViewMatrix(w.view, w.cameraPosition));
        std::memcpy(g.captureVP[v], matrices.back().m.data(), sizeof g.captureVP[v]);
        // An orthographic view is centred on its camera position; w says which it is.
        const Vec3 eye = w.view.orthographic ? w.cameraPosition : w.view.eye;
        const float eyeAndKind[4] = {eye.x, eye.y, eye.z, w.view.orthographic ? 1.0f : 0.0f};
        std::memcpy(g.captureEye[v], eyeAndKind, sizeof eyeAndKind);
    }
    return matrices;
}

// Keeps one square colour and depth pair per view. The list grows but never shrinks here, so a
// program with fewer views leaves the extra targets in place.
void Renderer::Impl::ensureCaptureTargets(const SceneEffect& effect) {
    if (!effect.program) return;
    const std::vector<EffectWorldView>& views = effect.program->worldViews;
    if (scene.captures.size() < views.size()) scene.captures.resize(views.size());
    for (std::size_t v = 0; v < views.size(); ++v) {
        CaptureTarget& target = scene.captures[v];
        if (target.size == views[v].size && target.images.colour.image != 0) continue;
        destroyTexture(target.images.colour);
        destroyTexture(target.images.depth);
        // Zeroed until both textures exist, so a throw in between cannot leave a matching size. If
        // growing from 512 to 1024 failed at the depth texture, a later request for 512 would
        // otherwise accept the new colour texture with no depth.
        target.size = 0;
        target.images.colour = createTexture2d(views[v].size, views[v].size, rgba16Float, captureColourUsage);
        target.images.depth = createTexture2d(views[v].size, views[v].size, d32Float,
                                              VESK_TEXTURE_USAGE_SAMPLED | VESK_TEXTURE_USAGE_RENDER_TARGET);
        target.size = views[v].size;
    }
}

// Runs one pass per view, even for a view with no draws, and scans the whole batch list each time.
// ensureCaptureTargets must have made the targets first, or the lookup throws.
void Renderer::Impl::capturePasses(const ScenePlan& plan) {
    // Draws naming an effect material take the program's capture stage where it has one.
    for (uint32_t v = 0; v < plan.captureCount; ++v) {
        const CaptureTarget& target = scene.captures.at(v);
        beginScenePass(&target.images.colour, &target.images.depth, target.size, target.size);
        // Starting from 0 in each view makes its first batch bind both the pipeline and set 1.
        // Carried over, a second view using the same pipeline would draw with the first view's
        // set.
        VeskHandle bound = 0;
        for (const DrawBatch& batch : plan.draws.batches) {
            if (batch.key.pass != passCapture || batch.key.view != v) continue;
            const SceneMesh& mesh = scene.meshes.at(batch.key.mesh);
            if (mesh.count == 0) continue;
            const bool skinned = batch.key.skinned != 0;
            VeskHandle pipeline = scene.pipelines[skinned ? pipelineSkinnedCapture : pipelineCapture];
            // Slots 0 and 1 are rigid, plain and mirrored; 2 and 3 are skinned likewise. This
            // relies on mirrored being 0 or 1.
            const uint32_t stage = (skinned ? 2 : 0) + batch.key.mirrored;
            // The scene's own capture pipeline stays when there is no effect, the draw names no
            // effect material, or the program left this slot empty.
            if (plan.effect != nullptr && batch.key.effectMaterial >= 0 && plan.effect->captures[stage] != 0)
                pipeline = plan.effect->captures[stage];
            if (pipeline != bound) {
                bound = pipeline;
                checkVesk(veskCmdGraphicsSetPipeline(device, cmd, bound),
                          "veskCmdGraphicsSetPipeline(device, cmd, capturePipeline)");
                // Set 1 names the view's slot and light count for capturePS.
                checkVesk(veskCmdGraphicsSetDescriptorSet(device, cmd, 1, scene.captureSets.at(v)),
                          "veskCmdGraphicsSetDescriptorSet(device, cmd, 1, captureSet)");
            }
            bindTexture(batch.key.texture);
            drawMesh(mesh, batch.instanceCount, batch.firstInstance, skinned);
        }
        endScenePass({target.images.colour.image});
    }
}

}  // namespace korvel

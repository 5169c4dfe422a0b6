// The full-scene renderer's fixed buffers and shadow map, its size-dependent targets, and the
// descriptor set of every texture with all 23 scene bindings.
#include <array>

#include "render/renderer/impl.h"
#include "render/scene/records.h"
#include "render/renderer/vesk_check.h"

namespace korvel {
namespace {

constexpr uint64_t effectParameterBytes = 16384;
constexpr uint32_t sceneTargetUsage = VESK_TEXTURE_USAGE_SAMPLED | VESK_TEXTURE_USAGE_RENDER_TARGET;

// A storage-buffer entry over the whole buffer.
VeskDescriptorWrite storageWrite(uint32_t binding, const GpuBuffer& buffer) {
    // The range is the buffer's capacity, not the part in use, so a set written before the buffer
    // grows no longer matches it and has to be written again.
    return {binding, 0, buffer.handle, 0, {static_cast<uint32_t>(buffer.capacity), 1}};
}

}  // namespace

void Renderer::Impl::createSceneResources() {
    // writeSceneSet names these four buffers and the shadow map in each set it writes, so all of
    // them need handles before the first set, even while there are no lights or joints. The light
    // and palette buffers therefore start with room for one element.
    ensureBuffer(device, scene.effectParameters, effectParameterBytes, VESK_BUFFER_USAGE_UNIFORM, false,
                 maxStorageRange);
    ensureBuffer(device, scene.lights, sizeof(GpuLight), VESK_BUFFER_USAGE_STORAGE, false, maxStorageRange);
    ensureBuffer(device, scene.lightMasks, 64, VESK_BUFFER_USAGE_STORAGE, true, maxStorageRange);
    ensureBuffer(device, scene.palettes, sizeof(Joint), VESK_BUFFER_USAGE_STORAGE, false, maxStorageRange);
    // Its size does not follow the window, so the shadow map is made here once and
    // destroySceneTargets leaves it alone.
    scene.shadowMap = createTexture2d(shadowMapSize, shadowMapSize, d32Float, sceneTargetUsage);
    // Mesh 0 is the empty entry draws of nothing name.
    scene.meshes.emplace_back();
}

void Renderer::Impl::destroySceneTargets() {
    SceneTargets& t = scene.targets;
    // The overlays belong in this list because they have the scene's size too. ensureOverlay makes
    // one again only when its image handle reads 0.
    for (TextureRecord* target :
         {&t.depth, &t.colour, &t.bright, &t.blur, &t.bloom, &scene.silhouette.colour, &scene.silhouette.depth,
          &scene.volume.colour, &scene.volume.depth, &scene.overviewImage})
        destroyTexture(*target);
    // The records hold bare handles without a destructor, so each capture's textures are destroyed
    // before the vector is cleared; clearing alone would free none of them.
    for (CaptureTarget& capture : scene.captures) {
        destroyTexture(capture.images.colour);
        destroyTexture(capture.images.depth);
    }
    scene.captures.clear();
    scene.targetsExist = false;
    // A read-back of the old size is forgotten.
    scene.overviewPending = false;
    scene.probePending = false;
}

void Renderer::Impl::ensureOverlay(OverlayTarget& target) {
    // Only existence is tested, not size: an overlay follows a resize only because
    // destroySceneTargets drops it first.
    if (target.colour.image != 0) return;
    const auto w = static_cast<uint32_t>(sceneWidth), h = static_cast<uint32_t>(sceneHeight);
    target.colour = createTexture2d(w, h, VESK_FORMAT_RGBA8_UNORM, sceneTargetUsage);
    // The depth has no sampled use, so unlike the colour it can't be bound as a texture.
    target.depth = createTexture2d(w, h, d32Float, VESK_TEXTURE_USAGE_RENDER_TARGET);
}

// The records are overwritten without releasing what they held, so existing targets go through
// destroySceneTargets first. The buffers and shadow map of createSceneResources must already
// exist, since the sets written at the end name them.
void Renderer::Impl::createSceneTargets() {
    const auto w = static_cast<uint32_t>(sceneWidth), h = static_cast<uint32_t>(sceneHeight);
    const auto qw = static_cast<uint32_t>(quarterWidth), qh = static_cast<uint32_t>(quarterHeight);
    SceneTargets& t = scene.targets;
    // Copy-source use lets a frame copy a rectangle of depth into the probe's read-back buffer;
    // the overview image below has it for the same reason.
    t.depth = createTexture2d(w, h, d32Float, sceneTargetUsage | VESK_TEXTURE_USAGE_COPY_SOURCE);
    t.colour = createTexture2d(w, h, rgba16Float, sceneTargetUsage);
    t.bright = createTexture2d(qw, qh, rgba16Float, sceneTargetUsage);
    t.blur = createTexture2d(qw, qh, rgba16Float, sceneTargetUsage);
    t.bloom = createTexture2d(qw, qh, rgba16Float, sceneTargetUsage);
    scene.overviewImage = createTexture2d(qw, qh, r32Float, sceneTargetUsage | VESK_TEXTURE_USAGE_COPY_SOURCE);
    scene.targetsExist = true;
    // This comes last because the sets store the views of the images made above.
    bindAllTextureSets();
}

void Renderer::Impl::bindAllTextureSets() {
    // Slots without an image are passed over, so a gap in the texture list is harmless to this
    // loop.
    for (std::size_t slot = 0; slot < textures.size(); ++slot)
        if (textures[slot].tex.image != 0) bindTextureSet(static_cast<int32_t>(slot));
    for (const EffectRecord& r : scene.effects) writeEffectSets(r);
    // Noted after the sets are written, so that a handle differing from its entry here means the
    // sets still name a replaced buffer. A comparison has to use this same order.
    scene.boundBuffers = {scene.lights.handle, scene.lightMasks.handle, scene.palettes.handle,
                          scene.effectParameters.handle};
}

// Writes every binding of one set in a single call. The view is the draw's own texture;
// effectInputs is null or points to eight views.
void Renderer::Impl::writeSceneSet(VeskHandle set, VeskHandle view, bool silhouette, const VeskHandle* effectInputs) {
    const SceneTargets& t = scene.targets;
    // The list fills elements 0 to 14, each at the index equal to its binding; the remaining eight
    // stay zero until the loop below.
    std::array<VeskDescriptorWrite, 23> e{{
        {0, 0, globals.handle, 0, {globalsBytes, 0}},
        {1, 0, view, 0, {0, 0}},
        {2, 0, sampler, 0, {0, 0}},
        {3, 0, scene.shadowMap.view, 0, {0, 0}},
        {4, 0, t.colour.view, 0, {0, 0}},
        {5, 0, t.depth.view, 0, {0, 0}},
        {6, 0, t.bright.view, 0, {0, 0}},
        {7, 0, t.blur.view, 0, {0, 0}},
        {8, 0, t.bloom.view, 0, {0, 0}},
        storageWrite(9, scene.lights),
        storageWrite(10, scene.lightMasks),
        storageWrite(11, scene.lightMasks),
        storageWrite(12, scene.palettes),
        {13, 0, silhouette && scene.silhouette.colour.view != 0 ? scene.silhouette.colour.view : view, 0, {0, 0}},
        {14, 0, scene.effectParameters.handle, 0, {static_cast<uint32_t>(scene.effectParameters.capacity), 0}},
    }};
    for (uint32_t i = 0; i < 8; ++i) {
        // A missing input falls back to the scene colour, so no binding is left without a view.
        // For example, with i = 2 and a zero handle, element 17 binds the scene colour at binding
        // 17.
        const VeskHandle input = effectInputs == nullptr || effectInputs[i] == 0 ? t.colour.view : effectInputs[i];
        e[15 + i] = {15 + i, 0, input, 0, {0, 0}};
    }
    checkVesk(veskUpdateDescriptorSet(device, set, static_cast<uint32_t>(e.size()), e.data()),
              "veskUpdateDescriptorSet(device, s.set, sceneBindings, e)");
}

}  // namespace korvel

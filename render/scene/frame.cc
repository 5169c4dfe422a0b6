// One full-scene frame: meshes made resident, the camera, lights and draws prepared into the
// constant block and buffers, then the light grid, shadow, scene and bloom passes recorded
// ahead of the final pass, which draws post-processing under the UI.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "render/scene/effect_registry.h"
#include "render/renderer/globals_camera.h"
#include "render/renderer/access.h"
#include "render/renderer/globals.h"
#include "render/scene/scene.h"
#include "render/scene/plan.h"
#include "render/scene/draws.h"
#include "render/scene/effect_checks.h"
#include "render/scene/lights.h"
#include "render/scene/probe_rect.h"
#include "render/scene/volumes.h"
#include "render/renderer/vesk_check.h"

namespace korvel {
namespace {

constexpr int32_t largestSide = 16384;

// Uses the fourth component of a shader vector for an unrelated scalar, such as fog density beside
// the sun direction.
void put(float* out, Vec3 v, float w) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
}

}  // namespace

// Entry point for a full-scene frame. It checks mode and size before touching any state, so a
// refused call leaves the renderer as it was.
void drawSceneFrame(Renderer& renderer, int32_t width, int32_t height, const SceneFrame& frame, const UiMesh* ui,
                    int32_t textureIndex, const std::filesystem::path& screenshot) {
    Renderer::Impl& impl = RendererAccess::impl(renderer);
    if (!impl.sceneMode()) throw std::logic_error("Scene frames need a renderer made in full-scene mode.");
    if (width < 1 || width > largestSide || height < 1 || height > largestSide)
        throw std::invalid_argument("Invalid render size");
    // The view covers the whole target; drawPost takes its viewport and scissor from it.
    impl.view[0] = 0;
    impl.view[1] = 0;
    impl.view[2] = width;
    impl.view[3] = height;
    // Scene and swapchain get the same size here. The scene size is compared too, because it may
    // differ from an unchanged swapchain size.
    if (width != impl.swapWidth || height != impl.swapHeight || impl.sceneWidth != width ||
        impl.sceneHeight != height || impl.needResize)
        impl.resize(width, height, width, height);
    impl.render(ui, textureIndex, screenshot, &frame);
}

// The delete stands here because it needs the complete ScenePlan type.
void ScenePlanDeleter::operator()(ScenePlan* plan) const { delete plan; }

// Copies out the few device limits that the preparation code tests, so that code does not depend
// on the graphics library's own structure.
SceneLimits sceneLimits(const VeskDeviceInfo& info) {
    SceneLimits l;
    l.maxImageDimension2D = info.maxImageDimension2D;
    l.maxStorageBufferRange = info.maxStorageBufferRange;
    l.minUniformBufferOffsetAlignment = info.minUniformBufferOffsetAlignment;
    std::copy(info.maxComputeWorkGroupCount, info.maxComputeWorkGroupCount + 3, l.maxComputeWorkGroupCount);
    return l;
}

// Does all work of a frame that can fail on bad input or must create resources, before the scene
// passes are recorded. It fills g, uploads the buffers and returns the plan that recordScenePasses
// and drawPost follow. The order matters: meshes before bounds, checks before effect resources,
// buffers before the sets that name them. The plan's effect pointer is borrowed from
// scene.effects.
ScenePlanPointer Renderer::Impl::prepareScene(const SceneFrame& frame, Globals& g) {
    // Collects results of earlier frames first, before this frame records new copies into the same
    // buffers.
    readOverview();
    readDepthProbe();
    const Camera& camera = frame.camera;
    const SceneSettings& settings = frame.settings;
    // Collider volumes are unit boxes, a mesh of the renderer's own.
    if (scene.unitBox == 0 && (!settings.volumes.empty() || (settings.flags & sceneShowVolumes) != 0))
        scene.unitBox = registerMesh(unitBoxMesh(), {});
    // Comes after the unit box is registered, so the box is made resident in the same frame.
    makeMeshesResident();
    const auto width = static_cast<uint32_t>(sceneWidth), height = static_cast<uint32_t>(sceneHeight);
    // The height cannot be zero here, as drawSceneFrame refuses sizes below 1.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The same matrices go on to light preparation and culling, so those agree with what the
    // shaders receive.
    const CameraMatrices matrices = writeCameraGlobals(g, camera, settings, aspect);
    PreparedLights lights = prepareLights(frame.lights, camera, matrices, width, height);
    std::vector<MeshBounds> bounds;
    bounds.reserve(scene.meshes.size());
    // One entry per scene mesh in the same order, so a draw item's mesh number indexes both lists.
    // Having joints is what makes a mesh count as skinned.
    for (const SceneMesh& m : scene.meshes) bounds.push_back({m.centre, m.halfExtent, m.jointCount, m.jointCount > 0});
    const SceneLimits deviceLimits = sceneLimits(limits);
    // Owned from the start, so an exception below frees the plan.
    ScenePlanPointer planned(new ScenePlan);
    ScenePlan& plan = *planned;
    // A scene naming its effect takes the registered program.
    SceneEffect named;
    const SceneEffect* effect = &frame.effect;
    // An effect that already carries a program is used as it is. The resolved copy lives to the
    // end of this function, as the pointer to it is used further down.
    if (!frame.effect.program && !frame.effect.name.empty()) {
        named = {effectProgram(frame.effect), frame.effect.parameters, frame.effect.name};
        effect = &named;
    }
    const std::vector<Mat4> captures = captureViews(*effect, g);
    plan.draws = prepareDraws(frame.draws, bounds, matrices, camera.eye, captures, deviceLimits);
    plan.dispatch = lightGridDispatch(lights.grid, deviceLimits);
    // Must come before capture targets and pipelines are made: a failing effect then costs no GPU
    // objects, and buildEffectSteps can rely on the input counts.
    checkEffect(*effect, deviceLimits);
    ensureCaptureTargets(*effect);
    plan.captureCount = static_cast<uint32_t>(captures.size());
    // Null when the scene has no effect; later code tests this pointer to choose between the
    // effect's stages and the scene's own.
    EffectRecord* record = effectRecord(*effect);
    plan.effect = record;
    if (record != nullptr) setEffectParameters(*effect);
    // Every texture a draw binds must exist before anything is recorded.
    for (const DrawBatch& batch : plan.draws.batches)
        if (textures.at(static_cast<std::size_t>(batch.key.texture + 1)).set == 0)
            throw std::out_of_range("Missing texture");
    const std::vector<Instance> volumes = volumeInstances(settings.volumes, matrices.vp);
    plan.volumePass = volumePassOn(volumes.size(), settings);
    // Volumes go into the same instance buffer, behind the draws, so the start has to be taken
    // before they are appended. With 10 draw instances and 3 volumes, firstVolume is 10 and the
    // buffer holds 13.
    plan.firstVolume = static_cast<uint32_t>(plan.draws.instances.size());
    plan.volumeCount = static_cast<uint32_t>(volumes.size());
    plan.draws.instances.insert(plan.draws.instances.end(), volumes.begin(), volumes.end());
    // A colour is recorded for each outlined draw that survives culling, so an empty list means
    // there is no silhouette to draw.
    plan.outlines = !plan.draws.outlineColours.empty();
    plan.sceneScreenshot = frame.sceneScreenshot;
    plan.probe = clippedRect(frame.depthProbe, width, height);

    put(g.sunFog, normalize(settings.sunDirection), settings.fogDensity);
    put(g.sunExposure, settings.sunColour * settings.sunIntensity, settings.exposure);
    // The copies below take their length from the source arrays, so the fields of g must be at
    // least as large.
    const LightGridConstants c = lightGridConstants(lights.grid);
    std::memcpy(g.grid, c.grid, sizeof c.grid);
    std::memcpy(g.layoutInfo, c.layoutInfo, sizeof c.layoutInfo);
    std::memcpy(g.extent, c.extent, sizeof c.extent);
    std::memcpy(g.forward, c.forward, sizeof c.forward);
    g.outline[0] = settings.outlineWidth;
    g.volumes[0] = settings.volumeOpacity;
    put(g.worldUp, normalize(settings.worldUp), 0);

    writeBuffer(device, scene.instances, plan.draws.instances.data(), plan.draws.instances.size() * sizeof(Instance),
                VESK_BUFFER_USAGE_VERTEX);
    // Uploads a storage buffer. ensureBuffer runs even for length 0, because the descriptor sets
    // below name the buffer's handle; only the mapping and the copy are skipped then.
    const auto fill = [&](GpuBuffer& b, const void* bytes, uint64_t length) {
        ensureBuffer(device, b, length, VESK_BUFFER_USAGE_STORAGE, false, maxStorageRange);
        if (length == 0) return;
        void* mapped = nullptr;
        checkVesk(veskMapBuffer(device, b.handle, &mapped), "veskMapBuffer(device, b.handle, &mapped)");
        std::memcpy(mapped, bytes, length);
        b.written = length;
        checkVesk(veskUnmapBuffer(device, b.handle), "veskUnmapBuffer(device, b.handle)");
    };
    // The grid's lights come first; capture views walk the whole list.
    std::vector<GpuLight> listed = lights.lights;
    // Lights outside the grid matter only to capture views. With 5 lights in the grid and 2
    // outside, the main view's grid still refers to the first 5 while captures are told to walk 7.
    if (plan.captureCount != 0) listed.insert(listed.end(), lights.outside.begin(), lights.outside.end());
    // Tested after the outside lights are added, so the limit applies to the list that is
    // uploaded.
    checkLightCount(listed.size());
    fill(scene.lights, listed.data(), listed.size() * sizeof(GpuLight));
    if (plan.captureCount != 0) uploadCaptureViews(plan.captureCount, static_cast<uint32_t>(listed.size()));
    fill(scene.palettes, plan.draws.palettes.data(), plan.draws.palettes.size() * sizeof(Joint));
    // Four bytes per mask word. Nothing is uploaded: the compute pass in recordScenePasses writes
    // the contents.
    ensureBuffer(device, scene.lightMasks, lightMaskWords(lights.grid) * 4, VESK_BUFFER_USAGE_STORAGE, true,
                 maxStorageRange);
    // Has to be read before ensureOverlay creates the image, otherwise the sets would not be
    // written again for the new silhouette.
    const bool newSilhouette = plan.outlines && scene.silhouette.colour.image == 0;
    if (plan.outlines) ensureOverlay(scene.silhouette);
    if (plan.volumePass) ensureOverlay(scene.volume);

    // Sets name the buffers and the silhouette; a grown buffer is a new one.
    if (newSilhouette ||
        scene.boundBuffers != std::array<VeskHandle, 4>{scene.lights.handle, scene.lightMasks.handle,
                                                        scene.palettes.handle, scene.effectParameters.handle})
        bindAllTextureSets();
    if (plan.volumePass) {
        // The set is allocated once and kept, but written whenever the pass is on, as the overlay
        // image may have changed.
        if (scene.volumeSet == 0) {
            const VeskDescriptorSetDesc desc{layout, heap, 0, nullptr};
            checkVesk(veskAllocateDescriptorSet(device, &desc, &scene.volumeSet),
                      "veskAllocateDescriptorSet(device, &desc, &volumeSet)");
        }
        writeSceneSet(scene.volumeSet, scene.volume.colour.view, false, nullptr);
    }
    // Runs after the buffers have their final handles for this frame, since the effect's sets name
    // them too.
    if (record != nullptr) writeEffectDrawSets(*record, plan.draws.batches);
    if (plan.outlines) uploadOutlineColours(plan.draws.outlineColours);
    return planned;
}

// Each colour gets its own set, numbered like the outline index in the batch key.
void Renderer::Impl::uploadOutlineColours(const std::vector<uint32_t>& colours) {
    const uint64_t stride = outlineStride(sceneLimits(limits));
    uploadSetOneBlock(outlineColourBlock(colours, stride), colours.size(), stride, scene.outlineColours,
                      scene.outlineSets);
}

// Gives each capture view a block of four integers: its slot and the number of lights to walk. The
// blocks are 16 bytes like an outline colour, so the same stride applies. With 2 views and a
// stride of 64 the buffer is 128 bytes and slot 1 starts at byte 64.
void Renderer::Impl::uploadCaptureViews(uint32_t views, uint32_t lightCount) {
    const uint64_t stride = outlineStride(sceneLimits(limits));
    std::vector<std::byte> block(views * stride);
    for (uint32_t v = 0; v < views; ++v) {
        const uint32_t slotLights[4] = {v, lightCount, 0, 0};
        std::memcpy(block.data() + v * stride, slotLights, sizeof slotLights);
    }
    uploadSetOneBlock(block, views, stride, scene.captureViewBlock, scene.captureSets);
}

// Uploads count blocks into one buffer and points one descriptor set at each, so a draw selects
// its block by binding a set. The block must hold count * stride bytes.
void Renderer::Impl::uploadSetOneBlock(const std::vector<std::byte>& block, std::size_t count, uint64_t stride,
                                       GpuBuffer& buffer, std::vector<VeskHandle>& sets) {
    writeBuffer(device, buffer, block.data(), block.size(), VESK_BUFFER_USAGE_UNIFORM);
    // Sets are added when more are needed and not given back when fewer are, so later frames reuse
    // them.
    while (sets.size() < count) {
        const VeskDescriptorSetDesc desc{outlineLayout, heap, 0, nullptr};
        VeskHandle set = 0;
        checkVesk(veskAllocateDescriptorSet(device, &desc, &set), "veskAllocateDescriptorSet(device, &desc, &set)");
        sets.push_back(set);
    }
    // Written on each call, not just for new sets, because the buffer handle and the stride
    // position must match the current upload.
    for (std::size_t k = 0; k < count; ++k) {
        // Each set sees just the 16 bytes of its own block; the padding up to the stride is not
        // bound.
        const VeskDescriptorWrite entry{0, 0, buffer.handle, k * stride, {16, 0}};
        checkVesk(veskUpdateDescriptorSet(device, sets[k], 1, &entry),
                  "veskUpdateDescriptorSet(device, set, colors, 1)");
    }
}

// Opens a pass on a colour image, a depth image or both, either of which may be null, and sets the
// state its draws share. Callers then only choose pipelines and draw. Each call must be matched by
// endScenePass or an equivalent end.
void Renderer::Impl::beginScenePass(const TextureRecord* colour, const TextureRecord* depth, uint32_t width,
                                    uint32_t height) {
    // Old contents are given up by starting from the undefined state, so a pass cannot build on
    // what an earlier one left in its target. With one null argument just one barrier is filled
    // in.
    VeskTextureBarrier barriers[2];
    uint32_t count = 0;
    for (const TextureRecord* t : {colour, depth})
        if (t != nullptr)
            barriers[count++] = {t->image, 0, 1, 0, 1, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_RENDER_TARGET};
    const VeskBarrierGroup group{0, 0, 0, nullptr, count, barriers, 0, 0};
    const VeskBarrierDesc before{1, &group};
    VeskRenderAttachment target{colour != nullptr ? colour->view : 0, 0, 1, 1, {}};
    VeskRenderAttachment depthTarget{depth != nullptr ? depth->view : 0, 0, 1, 1, {}};
    // The far end of the depth range, so the first surface at a pixel passes.
    depthTarget.clear.depthStencil.depth = 1.0f;
    const VeskFramebufferDesc fb{colour != nullptr ? 1u : 0u, &target, depth != nullptr ? &depthTarget : nullptr};
    checkVesk(veskCmdBeginGraphicsPass(device, cmd, &fb, &before),
              "veskCmdBeginGraphicsPass(device, cmd, &fb, &before.pass)");
    checkVesk(veskCmdGraphicsSetPipelineLayout(device, cmd, pl), "veskCmdGraphicsSetPipelineLayout(device, cmd, pl)");
    checkVesk(veskCmdGraphicsSetViewport(device, cmd, {0, 0, float(width), float(height), 0, 1}),
              "veskCmdGraphicsSetViewport(device, cmd, {0, 0, float(w), float(h), 0, 1})");
    checkVesk(veskCmdGraphicsSetScissor(device, cmd, 0, 0, width, height),
              "veskCmdGraphicsSetScissor(device, cmd, 0, 0, w, h)");
    // Gives the pass a default descriptor set; shadow and full-screen draws bind none of their own
    // and depend on it.
    bindTexture(-1);
}

// Closes the pass and makes the listed images readable in fragment shaders. An image left out,
// such as the silhouette's depth, stays a render target and cannot be sampled until it is changed.
void Renderer::Impl::endScenePass(std::initializer_list<VeskHandle> sampledNext) {
    std::vector<VeskTextureBarrier> barriers;
    for (const VeskHandle t : sampledNext)
        barriers.push_back({t, 0, 1, 0, 1, VESK_TEXTURE_STATE_RENDER_TARGET, VESK_TEXTURE_STATE_SHADER_READ});
    const VeskBarrierGroup group{
        0, VESK_STAGE_FRAGMENT, 0, nullptr, static_cast<uint32_t>(barriers.size()), barriers.data(), 0, 0};
    const VeskBarrierDesc end{1, &group};
    checkVesk(veskCmdEndGraphicsPass(device, cmd, &end), "veskCmdEndGraphicsPass(device, cmd, &end.pass)");
}

// Draws the batches of one pass in the sorted order of the plan. It must be called inside an open
// pass whose targets fit the pipelines chosen here.
void Renderer::Impl::drawBatches(const ScenePlan& plan, uint32_t pass) {
    // Remembers the last pipeline so that neighbouring batches do not set it again; 0 makes the
    // first batch set its own.
    VeskHandle bound = 0;
    for (const DrawBatch& batch : plan.draws.batches) {
        if (batch.key.pass != pass) continue;
        const SceneMesh& mesh = scene.meshes.at(batch.key.mesh);
        if (mesh.count == 0) continue;
        const bool skinned = batch.key.skinned != 0;
        const ScenePipeline which = pass == passShadow       ? (skinned ? pipelineSkinnedShadow : pipelineShadow)
                                    : pass == passBlended    ? (skinned ? pipelineSkinnedBlended : pipelineMainBlended)
                                    : pass == passSilhouette ? (skinned ? pipelineSkinnedMask : pipelineMask)
                                                             : (skinned ? pipelineSkinned : pipelineMain);
        // Effect stages apply to a batch only if its items ask for an effect material and the
        // frame has an effect.
        const bool effect = plan.effect != nullptr && batch.key.effectMaterial >= 0;
        // The scene's own pipeline is the starting point. Opaque and blended effect draws replace
        // it without a test, shadows only where the effect brought a stage, and silhouettes keep
        // it. A skinned, blended, mirrored batch takes surface 4 + 2 + 1 = 7.
        VeskHandle pipeline = scene.pipelines[which];
        if (effect && (pass == passOpaque || pass == passBlended))
            pipeline = plan.effect->surfaces[(skinned ? 4 : 0) + (pass == passBlended ? 2 : 0) + batch.key.mirrored];
        else if (effect && pass == passShadow && plan.effect->shadows[(skinned ? 2 : 0) + batch.key.mirrored] != 0)
            pipeline = plan.effect->shadows[(skinned ? 2 : 0) + batch.key.mirrored];
        if (pipeline != bound) {
            bound = pipeline;
            checkVesk(veskCmdGraphicsSetPipeline(device, cmd, bound),
                      "veskCmdGraphicsSetPipeline(device, cmd, pipeline)");
        }
        // Set 0 is chosen for each batch, so a plain batch after an effect batch gets its ordinary
        // set back. Shadow draws skip this and use the default set from beginScenePass.
        if (effect && (pass == passOpaque || pass == passBlended))
            checkVesk(veskCmdGraphicsSetDescriptorSet(device, cmd, 0, effectDrawSet(*plan.effect, batch.key.texture)),
                      "veskCmdGraphicsSetDescriptorSet(device, cmd, 0, effectSet)");
        else if (pass != passShadow)
            bindTexture(batch.key.texture);
        // Set 1 carries the outline colour. The outline number in the key is the position
        // uploadOutlineColours used for that colour.
        if (pass == passSilhouette)
            checkVesk(veskCmdGraphicsSetDescriptorSet(device, cmd, 1, scene.outlineSets.at(batch.key.outline)),
                      "veskCmdGraphicsSetDescriptorSet(device, cmd, 1, outlineSet)");
        drawMesh(mesh, batch.instanceCount, batch.firstInstance, skinned);
    }
}

// Binds the streams in a fixed order with the skin stream last, so rigid meshes can simply bind
// the first two. The instance buffer is shared by the whole frame and firstInstance selects the
// batch's part of it.
void Renderer::Impl::drawMesh(const SceneMesh& mesh, uint32_t instanceCount, uint32_t firstInstance, bool skinned) {
    const VeskVertexBufferBinding buffers[3] = {
        {mesh.vertices.handle, 0, 48}, {scene.instances.handle, 0, sizeof(Instance)}, {mesh.skin.handle, 0, 24}};
    checkVesk(veskCmdGraphicsSetVertexBuffers(device, cmd, 0, skinned ? 3 : 2, buffers),
              "veskCmdGraphicsSetVertexBuffers(device, cmd, 0, overlay ? 1 : g.skin.handle ? 3 : 2, buffers)");
    // Indices are four bytes each, so the bound range is count * 4.
    checkVesk(veskCmdGraphicsSetIndexBuffer(device, cmd, {mesh.indices.handle, 0, mesh.count * 4, 2}),
              "veskCmdGraphicsSetIndexBuffer(device, cmd, indices)");
    checkVesk(veskCmdGraphicsDrawIndexed(device, cmd, mesh.count, instanceCount, 0, 0, firstInstance),
              "veskCmdGraphicsDrawIndexed(device, cmd, g.count, count, 0, 0, first)");
}

// Records the frame's off-screen work in the order the results are read: light grid, shadow map,
// captures, main scene, overlays, bloom and the effect's slot steps. Each stage leaves its images
// readable for the next, so moving one ahead of its source would sample an image in the wrong
// state.
void Renderer::Impl::recordScenePasses(const ScenePlan& plan) {
    if (plan.effect != nullptr) clearFreshImages(*plan.effect);
    // A zero dispatch means there is no light grid to build this frame.
    if (plan.dispatch.x != 0) {
        checkVesk(veskCmdBeginComputePass(device, cmd, nullptr), "veskCmdBeginComputePass(device, cmd, nullptr)");
        checkVesk(veskCmdComputeSetPipelineLayout(device, cmd, pl), "veskCmdComputeSetPipelineLayout(device, cmd, pl)");
        checkVesk(veskCmdComputeSetPipeline(device, cmd, scene.cluster),
                  "veskCmdComputeSetPipeline(device, cmd, cluster)");
        checkVesk(veskCmdComputeSetDescriptorSet(device, cmd, 0, textures.at(0).set),
                  "veskCmdComputeSetDescriptorSet(device, cmd, 0, set)");
        checkVesk(veskCmdComputeDispatch(device, cmd, plan.dispatch.x, plan.dispatch.y, plan.dispatch.z),
                  "veskCmdComputeDispatch(device, cmd, x, y, z)");
        // Fragment shaders read the masks, so they have to wait until the compute writes are
        // finished and visible.
        const VeskBufferBarrier written{scene.lightMasks.handle, VESK_BUFFER_STATE_SHADER_WRITE,
                                        VESK_BUFFER_STATE_READABLE};
        const VeskBarrierGroup group{VESK_STAGE_COMPUTE, VESK_STAGE_FRAGMENT, 1, &written, 0, nullptr, 0, 0};
        const VeskBarrierDesc after{1, &group};
        checkVesk(veskCmdEndComputePass(device, cmd, &after), "veskCmdEndComputePass(device, cmd, &after)");
    }

    beginScenePass(nullptr, &scene.shadowMap, shadowMapSize, shadowMapSize);
    drawBatches(plan, passShadow);
    endScenePass({scene.shadowMap.image});
    capturePasses(plan);

    const SceneTargets& t = scene.targets;
    const auto w = static_cast<uint32_t>(sceneWidth), h = static_cast<uint32_t>(sceneHeight);
    beginScenePass(&t.colour, &t.depth, w, h);
    const bool effectSky = plan.effect != nullptr && plan.effect->sky != 0;
    checkVesk(veskCmdGraphicsSetPipeline(device, cmd, effectSky ? plan.effect->sky : scene.pipelines[pipelineSky]),
              "veskCmdGraphicsSetPipeline(device, cmd, skyPipeline)");
    // The set for texture -1 is the one writeEffectDrawSets provides in every case, so this lookup
    // holds even when no item uses the effect.
    if (effectSky)
        checkVesk(veskCmdGraphicsSetDescriptorSet(device, cmd, 0, effectDrawSet(*plan.effect, -1)),
                  "veskCmdGraphicsSetDescriptorSet(device, cmd, 0, effectSet)");
    checkVesk(veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0), "veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0)");
    // Blended draws come second so that they mix with finished opaque surfaces.
    drawBatches(plan, passOpaque);
    drawBatches(plan, passBlended);
    // Depth becomes readable along with colour, as the overview pass reads the scene's depth.
    endScenePass({t.colour.image, t.depth.image});
    drawOverlayPasses(plan);

    // Bloom: bright pass, then the Gaussian across and down, all at quarter size.
    const auto qw = static_cast<uint32_t>(quarterWidth), qh = static_cast<uint32_t>(quarterHeight);
    const std::pair<const TextureRecord*, ScenePipeline> bloomSteps[3] = {
        {&t.bright, pipelineBright}, {&t.blur, pipelineHorizontal}, {&t.bloom, pipelineVertical}};
    for (const auto& [target, pipeline] : bloomSteps) {
        // Each target turns readable when its pass ends, which is what lets the next step sample
        // it.
        beginScenePass(target, nullptr, qw, qh);
        checkVesk(veskCmdGraphicsSetPipeline(device, cmd, scene.pipelines[pipeline]),
                  "veskCmdGraphicsSetPipeline(device, cmd, pipeline)");
        checkVesk(veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0), "veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0)");
        endScenePass({target->image});
    }
    // Comes last among the image passes, so slot steps run when scene colour and bloom are
    // complete.
    if (plan.effect != nullptr) recordEffectSteps(*plan.effect);
    probeDepth(plan);
}

// The silhouette of outlined draws, the overview of the scene's depth and the collider volumes,
// each into its own image.
void Renderer::Impl::drawOverlayPasses(const ScenePlan& plan) {
    const auto w = static_cast<uint32_t>(sceneWidth), h = static_cast<uint32_t>(sceneHeight);
    if (plan.outlines) {
        beginScenePass(&scene.silhouette.colour, &scene.silhouette.depth, w, h);
        // The pass has its own depth image, so the main scene's depth stays readable.
        drawBatches(plan, passSilhouette);
        endScenePass({scene.silhouette.colour.image});
    }
    overviewPass();
    if (plan.volumePass) {
        beginScenePass(&scene.volume.colour, &scene.volume.depth, w, h);
        // The pass is opened and closed even with no volume to draw, because drawPost samples the
        // image whenever volumePass is set.
        if (plan.volumeCount != 0) {
            checkVesk(veskCmdGraphicsSetPipeline(device, cmd, scene.pipelines[pipelineVolume]),
                      "veskCmdGraphicsSetPipeline(device, cmd, volumePipeline)");
            // prepareScene registers the unit box before any volume can be counted, so the mesh
            // exists here.
            drawMesh(scene.meshes.at(scene.unitBox), plan.volumeCount, plan.firstVolume, false);
        }
        endScenePass({scene.volume.colour.image});
    }
}

// The farthest depth of each 4 x 4 block, copied to its read-back buffer for the next wait.
void Renderer::Impl::overviewPass() {
    const auto qw = static_cast<uint32_t>(quarterWidth), qh = static_cast<uint32_t>(quarterHeight);
    beginScenePass(&scene.overviewImage, nullptr, qw, qh);
    checkVesk(veskCmdGraphicsSetPipeline(device, cmd, scene.pipelines[pipelineOverview]),
              "veskCmdGraphicsSetPipeline(device, cmd, overviewPipeline)");
    checkVesk(veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0), "veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0)");
    // The image goes straight to the copy state. endScenePass is not used because it would make
    // the image a shader input instead.
    VeskTextureBarrier toCopy{scene.overviewImage.image,     0, 1, 0, 1, VESK_TEXTURE_STATE_RENDER_TARGET,
                              VESK_TEXTURE_STATE_COPY_SOURCE};
    const VeskBarrierGroup group{0, VESK_STAGE_TRANSFER, 0, nullptr, 1, &toCopy, 0, 0};
    const VeskBarrierDesc end{1, &group};
    checkVesk(veskCmdEndGraphicsPass(device, cmd, &end), "veskCmdEndGraphicsPass(device, cmd, &end.pass)");
    // The device decides the row spacing in the buffer, which may be more than four bytes times
    // the width.
    VeskBufferTextureLayout l{};
    checkVesk(veskGetBufferTextureLayout(device, r32Float, 0, {qw, qh, 1}, 1, &l),
              "veskGetBufferTextureLayout(device, r32Float, 0, {qw, qh, 1}, 1, &l)");
    ensureBuffer(device, scene.overviewReadback, l.totalSize, VESK_BUFFER_USAGE_COPY_DESTINATION, false,
                 maxStorageRange);
    // Kept because readOverview runs in a later frame and needs the spacing this copy used.
    scene.overviewRowPitch = l.rowPitch;
    checkVesk(veskCmdBeginCopyPass(device, cmd, nullptr), "veskCmdBeginCopyPass(device, cmd, nullptr)");
    checkVesk(veskCmdCopyTextureToBuffer(device, cmd, {scene.overviewImage.image, 0, 0, 0, 1, 0, 0, 0},
                                         {scene.overviewReadback.handle, 0, l.sliceSize, l.rowPitch}, {qw, qh, 1}),
              "veskCmdCopyTextureToBuffer(device, cmd, overview, overviewReadback)");
    checkVesk(veskCmdEndCopyPass(device, cmd, nullptr), "veskCmdEndCopyPass(device, cmd, nullptr)");
    // Set after the copy is recorded, so readOverview maps the buffer only when there is something
    // to fetch.
    scene.overviewPending = true;
}

// Fetches the copy recorded by overviewPass into scene.overview, one tightly packed float per
// quarter-size pixel. Does nothing when no copy is waiting, and the earlier values then stay.
void Renderer::Impl::readOverview() {
    if (!scene.overviewPending) return;
    // Cleared before mapping, so a failed read is not repeated in the next frame.
    scene.overviewPending = false;
    const auto qw = static_cast<std::size_t>(quarterWidth), qh = static_cast<std::size_t>(quarterHeight);
    void* mapped = nullptr;
    checkVesk(veskMapBuffer(device, scene.overviewReadback.handle, &mapped),
              "veskMapBuffer(device, overviewReadback.handle, &mapped)");
    scene.overview.resize(qw * qh);
    // Copied row by row because the buffer's rows may be padded. At a width of 100 and a pitch of
    // 512, row 1 is read from byte 512 but stored from float 100.
    for (std::size_t row = 0; row < qh; ++row)
        std::memcpy(scene.overview.data() + row * qw,
                    static_cast<const unsigned char*>(mapped) + row * scene.overviewRowPitch, qw * sizeof(float));
    checkVesk(veskUnmapBuffer(device, scene.overviewReadback.handle),
              "veskUnmapBuffer(device, overviewReadback.handle)");
}

// Draws the visible frame inside the open final pass: post-processing first, then volumes, then
// outlines, so outlines lie on top. Each is a full-screen draw confined to the view rectangle.
void Renderer::Impl::drawPost(const ScenePlan& plan) {
    const float x = static_cast<float>(view[0]), y = static_cast<float>(view[1]);
    const float w = static_cast<float>(view[2]), h = static_cast<float>(view[3]);
    checkVesk(veskCmdGraphicsSetViewport(device, cmd, {x, y, w, h, 0, 1}),
              "veskCmdGraphicsSetViewport(device, cmd, view)");
    checkVesk(veskCmdGraphicsSetScissor(device, cmd, view[0], view[1], static_cast<uint32_t>(view[2]),
                                        static_cast<uint32_t>(view[3])),
              "veskCmdGraphicsSetScissor(device, cmd, view)");
    // An effect's steps that write the frame take the place of post-processing.
    if (plan.effect == nullptr || !drawFrameSteps(*plan.effect)) {
        checkVesk(veskCmdGraphicsSetPipeline(device, cmd, scene.pipelines[pipelinePost]),
                  "veskCmdGraphicsSetPipeline(device, cmd, postPipeline)");
        checkVesk(veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0), "veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0)");
    }
    if (plan.volumePass) {
        checkVesk(veskCmdGraphicsSetDescriptorSet(device, cmd, 0, scene.volumeSet),
                  "veskCmdGraphicsSetDescriptorSet(device, cmd, 0, volumeSet)");
        checkVesk(veskCmdGraphicsSetPipeline(device, cmd, scene.pipelines[pipelineVolumeComposite]),
                  "veskCmdGraphicsSetPipeline(device, cmd, volumeCompositePipeline)");
        checkVesk(veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0), "veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0)");
        // The composite used a set of its own; the outline draw and whatever follows need the
        // default one again.
        bindTexture(-1);
    }
    if (plan.outlines) {
        checkVesk(veskCmdGraphicsSetPipeline(device, cmd, scene.pipelines[pipelineOutline]),
                  "veskCmdGraphicsSetPipeline(device, cmd, outlinePipeline)");
        checkVesk(veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0), "veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0)");
    }
    // Widens viewport and scissor from the view back to the whole swapchain image for the UI drawn
    // afterwards.
    const auto fullW = static_cast<uint32_t>(swapWidth), fullH = static_cast<uint32_t>(swapHeight);
    checkVesk(veskCmdGraphicsSetViewport(device, cmd, {0, 0, float(fullW), float(fullH), 0, 1}),
              "veskCmdGraphicsSetViewport(device, cmd, {0, 0, float(w), float(h), 0, 1})");
    checkVesk(veskCmdGraphicsSetScissor(device, cmd, 0, 0, fullW, fullH),
              "veskCmdGraphicsSetScissor(device, cmd, 0, 0, w, h)");
}

// Draws the final pass once more into a separate image and saves it, reusing the scene images
// already rendered for this frame. An empty path means no screenshot was asked for.
void Renderer::Impl::saveSceneScreenshot(const ScenePlan& plan) {
    if (plan.sceneScreenshot.empty()) return;
    // Created on first need, in the swapchain's format, so the pipelines of the normal final pass
    // fit it.
    if (finalImage.image == 0)
        finalImage = createTexture2d(static_cast<uint32_t>(swapWidth), static_cast<uint32_t>(swapHeight), swapFormat,
                                     VESK_TEXTURE_USAGE_RENDER_TARGET | VESK_TEXTURE_USAGE_COPY_SOURCE);
    // A reduced plan: volumes and outlines are not carried over, while the effect is, so its frame
    // steps still shape the saved picture.
    ScenePlan sceneOnly;
    sceneOnly.dispatch = plan.dispatch;
    sceneOnly.effect = plan.effect;
    beginCommands();
    checkVesk(veskCmdSetDescriptorHeap(device, cmd, heap), "veskCmdSetDescriptorHeap(device, cmd, heap)");
    finalPass(finalImage.image, finalImage.view, false, false, -1, &sceneOnly);
    // This local hides the renderer's member of the same name, which is the descriptor set layout.
    VeskBufferTextureLayout layout{};
    copyToReadback(layout);
    // The commands have to be submitted before the copied pixels can be read and saved.
    submit(false, true);
    saveScreenshot(plan.sceneScreenshot, layout);
}

}  // namespace korvel

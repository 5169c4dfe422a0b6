// Effects of scene frames: each program's replaced stages built once into pipelines beside the
// scene's own, its slot images and post-processing steps, and the frame's parameter block
// written for binding 14.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "render/renderer/impl.h"
#include "render/scene/effect_checks.h"
#include "render/scene/records.h"
#include "render/renderer/vesk_check.h"

namespace korvel {
namespace {

// The first match wins, and the pointer stays valid as long as the program does. Null means the
// program brings no such stage: an error for a step's fragment shader, but accepted for the other
// stages.
const std::vector<uint32_t>* stageCode(const EffectProgram& program, const std::string& name) {
    for (const EffectShader& shader : program.shaders)
        if (shader.name == name) return &shader.code;
    return nullptr;
}

// The program's cull setting as pipelines take it: 1 culls front faces, 2 back faces.
uint32_t cullOf(uint32_t cull) { return cull == effectCullBack ? 2 : cull == effectCullFront ? 1 : 0; }

// The -1 for an unknown slot is also the index used for the scene colour or the frame.
// checkSlotImages must therefore have run, or a misspelt slot would pass for one of those.
int32_t imageIndex(const EffectProgram& program, const std::string& slot) {
    for (std::size_t i = 0; i < program.images.size(); ++i)
        if (program.images[i].slot == slot) return static_cast<int32_t>(i);
    return -1;
}

uint32_t formatOf(const EffectImage& image) { return image.format == 0 ? rgba16Float : image.format; }

}  // namespace

// Fills the record in dependency order: slot images, the indices that refer to them, each step's
// pipeline and set, and last the set contents. May throw half way; effectRecord then releases what
// the record already holds.
void Renderer::Impl::buildEffectSteps(EffectRecord& record) {
    const EffectProgram& program = *record.program;
    for (const EffectImage& image : program.images) {
        if (image.width == 0 || image.height == 0) {
            // The empty entry keeps record.images parallel to program.images, so an index from
            // imageIndex fits both.
            record.images.emplace_back();
            continue;
        }
        // A slot is drawn to by one step and sampled by others, hence both usages.
        record.images.push_back({createTexture2d(image.width, image.height, formatOf(image),
                                                 VESK_TEXTURE_USAGE_SAMPLED | VESK_TEXTURE_USAGE_RENDER_TARGET),
                                 image.width, image.height});
        // Tells clearFreshImages that there are images not yet in a state that can be sampled.
        record.freshImages = true;
    }
    for (std::size_t i = 0; i < program.inputs.size(); ++i)
        record.inputs[i] = program.inputs[i].empty() ? -1 : imageIndex(program, program.inputs[i]);
    for (const EffectStep& step : program.steps) {
        const std::vector<uint32_t>* code = stageCode(program, step.fragment);
        if (code == nullptr) throw std::invalid_argument("Missing shader for effect step " + step.fragment);
        EffectStepRecord s;
        s.output = step.output.empty() ? -1 : imageIndex(program, step.output);
        for (std::size_t i = 0; i < step.inputs.size(); ++i)
            s.inputs[i] = step.inputs[i].empty() ? -1 : imageIndex(program, step.inputs[i]);
        // The pipeline's colour format has to match the image it draws into: the swapchain's for a
        // step that writes the frame, the slot's own otherwise.
        const uint32_t colour = s.output < 0 ? swapFormat : formatOf(program.images[s.output]);
        PipelineSpec spec{"screenVS", "postPS", colour, 0, false, false, false};
        spec.fragmentCode = code;
        // The step joins the record before its pipeline and set exist. If either call below fails,
        // destroyEffect still finds what was made and skips handles that are zero.
        record.steps.push_back(s);
        record.steps.back().pipeline = createPipeline(spec);
        const VeskDescriptorSetDesc desc{layout, heap, 0, nullptr};
        checkVesk(veskAllocateDescriptorSet(device, &desc, &record.steps.back().set),
                  "veskAllocateDescriptorSet(device, &desc, &step.set)");
    }
    writeEffectSets(record);
}

namespace {

// The views of 8 input bindings: slot images, 0 for the scene colour.
std::array<VeskHandle, 8> inputViews(const EffectRecord& record, const std::array<int32_t, 8>& inputs) {
    // Views start at 0, so inputs of -1 need no work. Inputs {2, -1, ...} give the view of image 2
    // followed by 0.
    std::array<VeskHandle, 8> views{};
    for (std::size_t i = 0; i < views.size(); ++i)
        if (inputs[i] >= 0) views[i] = record.images.at(static_cast<std::size_t>(inputs[i])).texture.view;
    return views;
}

}  // namespace

// The slot images must exist by now, since their views are written into the sets.
void Renderer::Impl::writeEffectSets(const EffectRecord& record) {
    for (const EffectStepRecord& step : record.steps)
        writeSceneSet(step.set, textures.at(0).tex.view, false, inputViews(record, step.inputs).data());
}

// Makes sure that each texture drawn with the effect's surface stage has a set holding both that
// texture and the program's input images. Must run before recording, because effectDrawSet only
// looks sets up.
void Renderer::Impl::writeEffectDrawSets(EffectRecord& record, const std::vector<DrawBatch>& batches) {
    // Entry -1 is there even without effect draws, because the effect's sky is drawn with that
    // set. Repeated textures find the set made the first time.
    std::vector<int32_t> used{-1};
    for (const DrawBatch& batch : batches)
        if (batch.key.effectMaterial >= 0 && (batch.key.pass == passOpaque || batch.key.pass == passBlended))
            used.push_back(batch.key.texture);
    const std::array<VeskHandle, 8> views = inputViews(record, record.inputs);
    for (const int32_t texture : used) {
        auto found = std::find_if(record.drawSets.begin(), record.drawSets.end(),
                                  [&](const auto& entry) { return entry.first == texture; });
        if (found == record.drawSets.end()) {
            VeskHandle set = 0;
            const VeskDescriptorSetDesc desc{layout, heap, 0, nullptr};
            checkVesk(veskAllocateDescriptorSet(device, &desc, &set), "veskAllocateDescriptorSet(device, &desc, &set)");
            record.drawSets.emplace_back(texture, set);
            // Appending may move the elements, so the iterator is taken again.
            found = record.drawSets.end() - 1;
        }
        // Written every frame: the texture's view and the scene's buffers may have been remade.
        writeSceneSet(found->second, textures.at(static_cast<std::size_t>(texture + 1)).tex.view, false, views.data());
    }
}

VeskHandle Renderer::Impl::effectDrawSet(const EffectRecord& record, int32_t texture) const {
    for (const auto& [index, set] : record.drawSets)
        if (index == texture) return set;
    throw std::logic_error("An effect draw has no descriptor set.");
}

// Records are cached by the program's identity, not by the effect's name: a new program under an
// old name gets its own record. The returned pointer refers into scene.effects and must not be
// used after destroyEffects.
EffectRecord* Renderer::Impl::effectRecord(const SceneEffect& effect) {
    if (!effect.program) return nullptr;
    for (EffectRecord& r : scene.effects)
        if (r.program == effect.program) return &r;
    const EffectProgram& program = *effect.program;
    EffectRecord record;
    record.program = effect.program;
    const std::vector<uint32_t>* surface = stageCode(program, "projectSurface");
    const uint32_t cull = cullOf(program.cull);
    // Pipeline creation can fail at any point below, and the record is not yet in scene.effects,
    // so it is released here.
    try {
        for (uint32_t i = 0; i < record.surfaces.size(); ++i) {
            // The index is built from bits: 4 for skinned, 2 for blended, 1 for mirrored. Entry 6
            // is skinned, blended and not mirrored. drawBatches computes the same index, so the
            // two must change together.
            const bool skinned = (i & 4u) != 0, blended = (i & 2u) != 0, mirrored = (i & 1u) != 0;
            // Without culling the winding does not matter: mirrored draws share the pipeline.
            if (mirrored && cull == 0) {
                // Mirrored is the lowest bit, so the entry before is the same pipeline unmirrored
                // and has already been built.
                record.surfaces[i] = record.surfaces[i - 1];
                continue;
            }
            PipelineSpec spec{
                skinned ? "skinVS" : "mainVS", "mainPS", rgba16Float, skinned ? 3u : 2u, true, true, blended};
            // The skinned spec asks for 3 and the rigid one for 2, the same counts of vertex
            // buffers that drawMesh binds.
            spec.vertexCode = stageCode(program, skinned ? "projectVertexMainSkin" : "projectVertexMainRigid");
            spec.fragmentCode = surface;
            spec.cull = cull;
            spec.variant = mirrored ? 1u : 0u;
            record.surfaces[i] = createPipeline(spec);
        }
        // Replaced vertex stages of the shadow and capture passes, by [skinned][mirrored].
        const auto vertexStages = [&](std::array<VeskHandle, 4>& out, const char* rigid, const char* skin,
                                      const char* rigidVS, const char* skinVS, const char* fragment, uint32_t colour) {
            for (uint32_t i = 0; i < out.size(); ++i) {
                const bool skinned = (i & 2u) != 0, mirrored = (i & 1u) != 0;
                const std::vector<uint32_t>* vertex = stageCode(program, skinned ? skin : rigid);
                // The handle stays 0 where the program does not replace the stage; for shadows,
                // drawBatches then uses the scene's own pipeline.
                if (vertex == nullptr) continue;
                if (mirrored && cull == 0) {
                    // The entry before has the same vertex stage, so it was built and not skipped.
                    out[i] = out[i - 1];
                    continue;
                }
                PipelineSpec spec{skinned ? skinVS : rigidVS, fragment, colour, skinned ? 3u : 2u, true, true, false};
                spec.vertexCode = vertex;
                spec.cull = cull;
                spec.variant = mirrored ? 1u : 0u;
                out[i] = createPipeline(spec);
            }
        };
        // The shadow pass has no colour target, which is why the fragment name is empty and the
        // colour format 0.
        vertexStages(record.shadows, "projectVertexShadowRigid", "projectVertexShadowSkin", "sunVS", "skinSunVS", "",
                     0);
        vertexStages(record.captures, "projectVertexCaptureRigid", "projectVertexCaptureSkin", "captureVS",
                     "captureSkinVS", "capturePS", rgba16Float);
        // Without this stage record.sky stays 0 and recordScenePasses draws the scene's own sky.
        if (const std::vector<uint32_t>* sky = stageCode(program, "projectSky")) {
            PipelineSpec spec{"screenVS", "skyPS", rgba16Float, 0, true, false, false};
            spec.fragmentCode = sky;
            record.sky = createPipeline(spec);
        }
        buildEffectSteps(record);
    } catch (...) {
        destroyEffect(record);
        throw;
    }
    // Stored only once complete, so a failed build is tried afresh on the next call.
    scene.effects.push_back(std::move(record));
    return &scene.effects.back();
}

// The buffer belongs to the scene and not to a record, so it holds the parameters of the current
// frame's effect.
void Renderer::Impl::setEffectParameters(const SceneEffect& effect) {
    writeBuffer(device, scene.effectParameters, effect.parameters.data(), effect.parameters.size() * sizeof(Vec4),
                VESK_BUFFER_USAGE_UNIFORM);
}

// Runs an empty pass over each new image to bring it from undefined to the shader-read state.
// Scene draws sample the program's inputs before recordEffectSteps writes any slot, so the first
// frame depends on this.
void Renderer::Impl::clearFreshImages(const EffectRecord& record) {
    if (!record.freshImages) return;
    for (const EffectSlotImage& image : record.images) {
        // Slots with a zero side have no texture.
        if (image.texture.image == 0) continue;
        beginScenePass(&image.texture, nullptr, image.width, image.height);
        endScenePass({image.texture.image});
    }
    record.freshImages = false;
}

// Records the steps that write slots, in program order, leaving each output readable for the steps
// after it. Steps that write the frame are left to drawFrameSteps, so they come after all of these
// wherever they stand in the program.
void Renderer::Impl::recordEffectSteps(const EffectRecord& record) {
    for (const EffectStepRecord& step : record.steps) {
        if (step.output < 0) continue;
        const EffectSlotImage& image = record.images.at(static_cast<std::size_t>(step.output));
        beginScenePass(&image.texture, nullptr, image.width, image.height);
        drawEffectStep(step);
        endScenePass({image.texture.image});
    }
}

// Draws into the final pass, which must already be open. The result tells drawPost whether the
// scene's own post-processing is still needed.
bool Renderer::Impl::drawFrameSteps(const EffectRecord& record) {
    bool drawn = false;
    for (const EffectStepRecord& step : record.steps)
        if (step.output < 0) {
            drawEffectStep(step);
            drawn = true;
        }
    // The steps replaced descriptor set 0; the draws that follow expect the default one.
    if (drawn) bindTexture(-1);
    return drawn;
}

// Three vertices without a vertex buffer cover the target. Viewport and pass are the caller's.
void Renderer::Impl::drawEffectStep(const EffectStepRecord& step) {
    checkVesk(veskCmdGraphicsSetPipeline(device, cmd, step.pipeline),
              "veskCmdGraphicsSetPipeline(device, cmd, stepPipeline)");
    checkVesk(veskCmdGraphicsSetDescriptorSet(device, cmd, 0, step.set),
              "veskCmdGraphicsSetDescriptorSet(device, cmd, 0, stepSet)");
    checkVesk(veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0), "veskCmdGraphicsDraw(device, cmd, 3, 1, 0, 0)");
}

// Accepts a partly built record, testing pipelines and step sets for 0. Handles are not reset, so
// the record must be dropped afterwards. The cull setting is read from the program, which must
// still be set.
void Renderer::Impl::destroyEffect(EffectRecord& r) {
    const bool culls = cullOf(r.program->cull) != 0;
    // Without culling, mirrored entries share the pipeline before them.
    for (uint32_t i = 0; i < r.surfaces.size(); ++i)
        if (r.surfaces[i] != 0 && (i % 2 == 0 || culls)) veskDestroyGraphicsPipeline(device, r.surfaces[i]);
    // Odd entries are the mirrored ones. Without culling they repeat the handle before them, and
    // destroying both would free one pipeline twice.
    for (const std::array<VeskHandle, 4>* stages : {&r.shadows, &r.captures})
        for (uint32_t i = 0; i < stages->size(); ++i)
            if ((*stages)[i] != 0 && (i % 2 == 0 || culls)) veskDestroyGraphicsPipeline(device, (*stages)[i]);
    if (r.sky != 0) veskDestroyGraphicsPipeline(device, r.sky);
    for (EffectStepRecord& step : r.steps) {
        if (step.pipeline != 0) veskDestroyGraphicsPipeline(device, step.pipeline);
        if (step.set != 0) veskFreeDescriptorSet(device, step.set);
    }
    for (const auto& entry : r.drawSets) veskFreeDescriptorSet(device, entry.second);
    for (EffectSlotImage& image : r.images) destroyTexture(image.texture);
}

void Renderer::Impl::destroyEffects() {
    for (EffectRecord& r : scene.effects) destroyEffect(r);
    scene.effects.clear();
}

}  // namespace korvel

// Effects of scene frames: each program's replaced stages built once into pipelines beside the
// scene's own, and the frame's parameter block written for binding 14.
#include <stdexcept>
#include <string>

#include "render/renderer_impl.h"
#include "render/scene_effects.h"
#include "render/scene_records.h"
#include "render/vesk_check.h"

namespace korvel {
namespace {

// The result points into the program's own code vector and is null when no stage carries the name,
// so the program must stay unchanged while the pointer is in use.
const std::vector<uint32_t>* stageCode(const EffectProgram& program, const std::string& name) {
    for (const EffectShader& shader : program.shaders)
        if (shader.name == name) return &shader.code;
    return nullptr;
}

// The program's cull setting as pipelines take it: 1 culls front faces, 2 back faces.
uint32_t cullOf(uint32_t cull) { return cull == effectCullBack ? 2 : cull == effectCullFront ? 1 : 0; }

}  // namespace

// Looks the program up by identity and builds its pipelines only on first use. The returned
// pointer leads into scene.effects, so it must not be used after destroyEffects.
const EffectRecord* Renderer::Impl::effectRecord(const SceneEffect& effect) {
    if (!effect.program) return nullptr;
    for (const EffectRecord& r : scene.effects)
        if (r.program == effect.program) return &r;
    const EffectProgram& program = *effect.program;
    EffectRecord record{effect.program, {}, 0};
    const std::vector<uint32_t>* surface = stageCode(program, "projectSurface");
    const uint32_t cull = cullOf(program.cull);
    try {
        for (uint32_t i = 0; i < record.surfaces.size(); ++i) {
            // The slot number packs three choices: i = 6 is skinned and blended but not mirrored,
            // i = 7 the same mirrored.
            const bool skinned = (i & 4u) != 0, blended = (i & 2u) != 0, mirrored = (i & 1u) != 0;
            // Without culling the winding does not matter: mirrored draws share the pipeline.
            if (mirrored && cull == 0) {
                // Mirrored slots are odd, so slot i - 1 is the unmirrored twin and the ascending
                // loop has already built it. Two slots now hold one handle, which both cleanup
                // loops must allow for.
                record.surfaces[i] = record.surfaces[i - 1];
                continue;
            }
            PipelineSpec spec{
                skinned ? "skinVS" : "mainVS", "mainPS", rgba16Float, skinned ? 3u : 2u, true, true, blended};
            spec.vertexCode = stageCode(program, skinned ? "projectVertexMainSkin" : "projectVertexMainRigid");
            spec.fragmentCode = surface;
            spec.cull = cull;
            spec.variant = mirrored ? 1u : 0u;
            record.surfaces[i] = createPipeline(spec);
        }
        if (const std::vector<uint32_t>* sky = stageCode(program, "projectSky")) {
            PipelineSpec spec{"screenVS", "skyPS", rgba16Float, 0, true, false, false};
            spec.fragmentCode = sky;
            record.sky = createPipeline(spec);
        }
    } catch (...) {
        // The record is not in scene.effects yet, so destroyEffects would not find these handles.
        // With cull 0 the odd slots repeat the even ones and are skipped, or a pipeline would be
        // destroyed twice. The sky needs no release because it is built last.
        for (uint32_t i = 0; i < record.surfaces.size(); ++i)
            if (record.surfaces[i] != 0 && (i % 2 == 0 || cull != 0))
                veskDestroyGraphicsPipeline(device, record.surfaces[i]);
        throw;
    }
    // Added only once complete, so a program whose build threw is tried again on the next call.
    scene.effects.push_back(record);
    return &scene.effects.back();
}

void Renderer::Impl::setEffectParameters(const SceneEffect& effect) {
    writeBuffer(device, scene.effectParameters, effect.parameters.data(), effect.parameters.size() * sizeof(Vec4),
                VESK_BUFFER_USAGE_UNIFORM);
}

// Works out the cull setting again to tell shared slots from owned ones, so each record's program
// must still be alive here.
void Renderer::Impl::destroyEffects() {
    for (const EffectRecord& r : scene.effects) {
        const bool culls = cullOf(r.program->cull) != 0;
        for (uint32_t i = 0; i < r.surfaces.size(); ++i)
            if (r.surfaces[i] != 0 && (i % 2 == 0 || culls)) veskDestroyGraphicsPipeline(device, r.surfaces[i]);
        if (r.sky != 0) veskDestroyGraphicsPipeline(device, r.sky);
    }
    scene.effects.clear();
}

}  // namespace korvel

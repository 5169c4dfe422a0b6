/*
 * Rejects an effect whose program does not fit the fixed limits, the device or its own slot names,
 * before GPU objects are built from it. checkEffect runs the separate checks in turn and the first
 * failure throws, so later checks are not reached. The functions only read their arguments and
 * hold no state. Code that builds the effect relies on them, for it indexes fixed arrays of eight
 * inputs without testing again.
 */
#include "render/scene/effect_checks.h"

#include <algorithm>
#include <stdexcept>

namespace korvel {
namespace {

bool hasImage(const EffectProgram& program, const std::string& slot) {
    return std::any_of(program.images.begin(), program.images.end(), [&](const EffectImage& image) {
        // An image with a zero side counts as missing, because no texture is created for it.
        return image.slot == slot && image.width > 0 && image.height > 0;
    });
}

void requireImage(const EffectProgram& program, const std::string& slot) {
    if (!hasImage(program, slot)) throw std::invalid_argument("Missing image for render graph slot " + slot);
}

}  // namespace

void checkWorldViewCount(std::size_t count) {
    if (count > maxWorldViews) throw std::invalid_argument("Too many world views");
}

void checkSlotImages(const EffectProgram& program) {
    for (const EffectStep& step : program.steps) {
        if (step.inputs.size() > maxEffectInputs) throw std::invalid_argument("Effects take at most 8 inputs");
        // An empty input name needs no image: it stands for the scene colour.
        for (const std::string& input : step.inputs)
            if (!input.empty()) requireImage(program, input);
        // An empty output is the frame.
        if (step.output.empty()) continue;
        requireImage(program, step.output);
        // A slot being written is a render target during the step and so cannot be sampled in it.
        // Steps that write the frame were skipped above.
        if (std::find(step.inputs.begin(), step.inputs.end(), step.output) != step.inputs.end())
            throw std::invalid_argument("An effect step cannot read the slot it writes");
    }
    for (const std::string& input : program.inputs)
        if (!input.empty()) requireImage(program, input);
}

void checkCaptureSizes(const EffectProgram& program, const SceneLimits& limits) {
    for (const EffectWorldView& view : program.worldViews) {
        if (view.size == 0) throw std::invalid_argument("Capture views need at least one pixel");
        if (view.size > limits.maxImageDimension2D) throw std::length_error("Capture exceeds device dimensions");
    }
}

void checkEffectImages(const EffectProgram& program, const SceneLimits& limits) {
    // Zero sizes pass here; they matter only when a step or input names the slot, which
    // checkSlotImages covers.
    for (const EffectImage& image : program.images)
        if (image.width > limits.maxImageDimension2D || image.height > limits.maxImageDimension2D)
            throw std::length_error("Render pass exceeds device dimensions");
}

void checkEffectParameters(const EffectProgram& program, std::size_t parameterCount) {
    if (parameterCount != program.parameterCount || parameterCount > maxEffectParameters)
        throw std::invalid_argument("Shader parameters do not match the program");
}

void checkEffect(const SceneEffect& effect, const SceneLimits& limits) {
    // The name is not looked at, so a scene that only names its effect must have it resolved
    // first.
    if (!effect.program) return;
    const EffectProgram& program = *effect.program;
    if (program.inputs.size() > maxEffectInputs) throw std::invalid_argument("Effects take at most 8 inputs");
    checkWorldViewCount(program.worldViews.size());
    checkSlotImages(program);
    checkCaptureSizes(program, limits);
    checkEffectImages(program, limits);
    checkEffectParameters(program, effect.parameters.size());
}

}  // namespace korvel

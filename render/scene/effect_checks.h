// The checks an effect passes before its render graph is built: world views, slot images,
// image and capture sizes against the device, and its parameter block.
#pragma once

#include <cstddef>

#include "render/scene/records.h"

namespace korvel {

// Throws std::invalid_argument "Too many world views" above 8.
void checkWorldViewCount(std::size_t count);

// Every slot the steps read or write and every named input needs an image of some size; else
// std::invalid_argument "Missing image for render graph slot " and the slot's name. A step reads
// at most 8 slots and never the one it writes.
void checkSlotImages(const EffectProgram& program);

// Throws std::length_error "Capture exceeds device dimensions" for a capture view larger than the
// device's largest image, std::invalid_argument for one without a pixel.
void checkCaptureSizes(const EffectProgram& program, const SceneLimits& limits);

// Throws std::length_error "Render pass exceeds device dimensions" for an effect image larger
// than the device's largest image.
void checkEffectImages(const EffectProgram& program, const SceneLimits& limits);

// Throws std::invalid_argument "Shader parameters do not match the program" unless the count of
// float4 is the program's and at most 1024.
void checkEffectParameters(const EffectProgram& program, std::size_t parameterCount);

// All checks of the effect, in the order its record is built: inputs (at most 8), world views,
// slot images, captures, images, parameters. A scene without a program passes.
void checkEffect(const SceneEffect& effect, const SceneLimits& limits);

}  // namespace korvel

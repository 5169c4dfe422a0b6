// The process-wide registry of effect programs: scenes name an effect, every renderer shares
// the program registered under that name.
#pragma once

#include <memory>
#include <string>

#include "render/scene/records.h"

namespace korvel {

// Registers program under name, replacing an earlier one; renderers keep what they built from
// the earlier program until their pipelines are made again. A null program removes the name.
void registerEffect(const std::string& name, std::shared_ptr<const EffectProgram> program);

// The program registered under name, or null.
std::shared_ptr<const EffectProgram> findEffect(const std::string& name);

// The scene's program: its own, else the one registered under its name; throws
// std::invalid_argument "Unknown effect " and the name for a name nothing is registered under.
std::shared_ptr<const EffectProgram> effectProgram(const SceneEffect& effect);

}  // namespace korvel

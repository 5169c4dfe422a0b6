/*
 * Keeps one map from effect names to shared programs for the whole process, guarded by a mutex.
 * Ownership is shared, so a program that is replaced or removed lives on while a scene or renderer
 * holds it.
 */
#include "render/scene/effect_registry.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace korvel {
namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const EffectProgram>, std::less<>> programs;
};

Registry& registry() {
    // Created on first use, which C++ makes safe across threads.
    static Registry r;
    return r;
}

}  // namespace

void registerEffect(const std::string& name, std::shared_ptr<const EffectProgram> program) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> held(r.lock);
    if (program)
        r.programs[name] = std::move(program);
    else
        r.programs.erase(name);
}

std::shared_ptr<const EffectProgram> findEffect(const std::string& name) {
    Registry& r = registry();
    const std::lock_guard<std::mutex> held(r.lock);
    const auto found = r.programs.find(name);
    // The pointer is copied while the lock is held.
    return found == r.programs.end() ? nullptr : found->second;
}

std::shared_ptr<const EffectProgram> effectProgram(const SceneEffect& effect) {
    // A program set directly wins over the name; with neither, the result is null and means no
    // effect.
    if (effect.program || effect.name.empty()) return effect.program;
    std::shared_ptr<const EffectProgram> program = findEffect(effect.name);
    if (!program) throw std::invalid_argument("Unknown effect " + effect.name);
    return program;
}

}  // namespace korvel

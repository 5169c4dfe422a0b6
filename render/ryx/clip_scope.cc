/*
 * Pairs each Calyvane group with an entry in a thread-local list, so the clip can be looked up
 * without asking Calyvane. An entry already includes the scopes around it, so the newest one for
 * an instance is the whole answer. Scopes of one instance must end in reverse order and on the
 * thread that made them.
 */
#include "render/ryx/clip_scope.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "render/calyvane/calyvane_check.h"

namespace ryx {
namespace {

// The live scopes of this thread in the order they were made, each with the clip it leaves.
thread_local std::vector<std::pair<const CalyvaneInstance*, Box>> liveClips;

// Boxes that do not meet give zero size, not a negative one: x spans 0 to 10 and 20 to 30 give
// width 0.
Box intersect(Box a, Box b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

void popClip(const CalyvaneInstance* instance) {
    for (auto scope = liveClips.rbegin(); scope != liveClips.rend(); ++scope) {
        if (scope->first == instance) {
            // A reverse iterator's base is one element further on, hence the step before
            // converting.
            liveClips.erase(std::next(scope).base());
            return;
        }
    }
}

}  // namespace

std::optional<Box> clipInForce(const CalyvaneInstance* instance) {
    for (auto scope = liveClips.rbegin(); scope != liveClips.rend(); ++scope) {
        if (scope->first == instance) return scope->second;
    }
    return std::nullopt;
}

ClipScope::ClipScope(CalyvaneInstance* instance, Box box) : instance_(instance) {
    CalyvaneGroupDesc desc{};
    desc.rect.offset = {box.x, box.y, box.x + box.width, box.y + box.height};
    // Checked before the list grows, so a refused group leaves no entry behind.
    calyvane::check(calyvanePushGroup(instance, &desc), "Ryx");
    const std::optional<Box> outer = clipInForce(instance);
    liveClips.emplace_back(instance, outer ? intersect(*outer, box) : box);
}

ClipScope::ClipScope(ClipScope&& other) noexcept : instance_(other.instance_) { other.instance_ = nullptr; }

ClipScope::~ClipScope() {
    if (instance_ == nullptr) return;
    calyvanePopGroup(instance_);
    popClip(instance_);
}

}  // namespace ryx

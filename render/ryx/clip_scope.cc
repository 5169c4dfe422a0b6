#include "render/ryx/clip_scope.h"

#include "render/calyvane/calyvane_check.h"

namespace ryx {

ClipScope::ClipScope(CalyvaneInstance* instance, Box box) : instance_(instance) {
    CalyvaneGroupDesc desc{};
    desc.rect.offset = {box.x, box.y, box.x + box.width, box.y + box.height};
    calyvane::check(calyvanePushGroup(instance, &desc), "Ryx");
}

ClipScope::ClipScope(ClipScope&& other) noexcept : instance_(other.instance_) { other.instance_ = nullptr; }

ClipScope::~ClipScope() {
    if (instance_ != nullptr) calyvanePopGroup(instance_);
}

}  // namespace ryx

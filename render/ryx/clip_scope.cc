#include "render/ryx/clip_scope.h"

#include "render/ryx/check.h"

namespace ryx {

ClipScope::ClipScope(CalyvaneInstance* instance, Box box) : instance_(instance) {
    CalyvaneGroupDesc desc{};
    desc.rect.offset = {box.x, box.y, box.x + box.width, box.y + box.height};
    checkCalyvane(calyvanePushGroup(instance, &desc));
}

ClipScope::ClipScope(ClipScope&& other) noexcept : instance_(other.instance_) { other.instance_ = nullptr; }

ClipScope::~ClipScope() {
    if (instance_ != nullptr) calyvanePopGroup(instance_);
}

}  // namespace ryx

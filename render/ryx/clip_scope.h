// ryx::ClipScope: clips what is drawn during its lifetime to a box through a Calyvane group.
#pragma once

#include "render/calyvane/calyvane.h"
#include "render/ryx/box.h"

namespace ryx {

class ClipScope {
public:
    ClipScope(CalyvaneInstance* instance, Box box);
    ClipScope(ClipScope&& other) noexcept;
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;
    ClipScope& operator=(ClipScope&&) = delete;
    ~ClipScope();

private:
    CalyvaneInstance* instance_;  // null after a move
};

}  // namespace ryx

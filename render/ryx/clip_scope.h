// ryx::ClipScope: clips what is drawn during its lifetime to a box through a Calyvane group.
#pragma once

#include <optional>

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

// The clip in force for the instance on this thread: the intersection of its live scopes'
// boxes, none outside every scope.
std::optional<Box> clipInForce(const CalyvaneInstance* instance);

}  // namespace ryx

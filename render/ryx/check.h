// Turns a Calyvane result into the exception Ryx's callers see.
#pragma once

#include "render/calyvane/calyvane.h"

namespace ryx {

// Nothing for CALYVANE_OK; std::length_error for capacity; std::logic_error otherwise.
void checkCalyvane(CalyvaneResult result);

}  // namespace ryx

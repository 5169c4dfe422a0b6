// Turns a Calyvane result into the exception the callers of a layer built on Calyvane see.
#pragma once

#include <string_view>

#include "render/calyvane/calyvane.h"

namespace calyvane {

// Nothing for CALYVANE_OK; std::length_error "<layer> exceeded Calyvane frame capacity" for
// capacity; std::logic_error "Calyvane error <n>" otherwise.
void check(CalyvaneResult result, std::string_view layer);

}  // namespace calyvane

// Turns a Calyvane result into the exception the Drevo canvas's callers see.
#pragma once

#include "render/calyvane/calyvane.h"

namespace drevo {

// Nothing for CALYVANE_OK; length_error for capacity; logic_error naming the code otherwise.
void checkDrevoResult(CalyvaneResult result);

}  // namespace drevo

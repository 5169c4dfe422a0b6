/*
 * Gives a full frame its own exception type, apart from other failures, whose message carries the
 * numeric result.
 */
#include "render/ryx/check.h"

#include <stdexcept>
#include <string>

namespace ryx {

void checkCalyvane(CalyvaneResult result) {
    if (result == CALYVANE_OK) return;
    if (result == CALYVANE_CAPACITY) throw std::length_error("Ryx exceeded Calyvane frame capacity");
    throw std::logic_error("Calyvane error " + std::to_string(result));
}

}  // namespace ryx

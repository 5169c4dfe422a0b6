/*
 * Maps results to exceptions; length_error derives from logic_error, so callers telling them apart
 * must catch it first.
 */
#include "render/drevo/check.h"

#include <stdexcept>
#include <string>

namespace drevo {

void checkDrevoResult(CalyvaneResult result) {
    if (result == CALYVANE_OK) return;
    if (result == CALYVANE_CAPACITY) throw std::length_error("Drevo exceeded Calyvane frame capacity");
    throw std::logic_error("Calyvane error " + std::to_string(result));
}

}  // namespace drevo

/*
 * Maps result codes to exceptions, so that a full frame can be told apart from the other failures.
 */
#include "render/calyvane/calyvane_check.h"

#include <stdexcept>
#include <string>

namespace calyvane {

void check(CalyvaneResult result, std::string_view layer) {
    if (result == CALYVANE_OK) return;
    if (result == CALYVANE_CAPACITY) throw std::length_error(std::string(layer) + " exceeded Calyvane frame capacity");
    throw std::logic_error("Calyvane error " + std::to_string(result));
}

}  // namespace calyvane

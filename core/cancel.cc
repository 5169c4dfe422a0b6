/*
 * Stops a download by exception; a null flag lets it continue.
 */
#include "core/cancel.h"

#include <stdexcept>

namespace hub {

void checkCancel(CancelFlag cancel) {
    if (cancel != nullptr && cancel->load()) throw std::runtime_error("Download cancelled");
}

}  // namespace hub

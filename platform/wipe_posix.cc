#include "platform/wipe.h"

#include <string.h>

namespace korvel::platform {

void wipeMemory(void* bytes, std::size_t size) noexcept { ::explicit_bzero(bytes, size); }

}  // namespace korvel::platform

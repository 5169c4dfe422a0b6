// Random bytes from the system's preferred generator.
#pragma once

#include <cstddef>

namespace korvel::platform {

// False when the generator cannot give them.
bool fillRandom(void* buffer, std::size_t size) noexcept;

}  // namespace korvel::platform

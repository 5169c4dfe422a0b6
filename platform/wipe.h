// Overwriting memory that held a secret, in a way the compiler may not drop.
#pragma once

#include <cstddef>
#include <string>

namespace korvel::platform {

void wipeMemory(void* bytes, std::size_t size) noexcept;

// Zeros every byte the string owns (its whole capacity), then empties it.
inline void wipeString(std::string& text) noexcept {
    wipeMemory(text.data(), text.capacity());
    text.clear();
}

}  // namespace korvel::platform

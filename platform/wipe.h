// Overwriting secrets with zeros before their memory is released.
#pragma once

#include <cstddef>
#include <string>

namespace korvel::platform {

// Zeroes the bytes in a way the compiler cannot drop.
void wipe(void* data, std::size_t size) noexcept;

// Zeroes the whole capacity of the string, then empties it.
inline void wipe(std::string& text) noexcept {
    text.resize(text.capacity());
    wipe(text.data(), text.size());
    text.clear();
}

// Appends `size` bytes; when the string must grow, the old buffer is zeroed before it is freed,
// so that no copy of a secret stays behind in released memory.
void appendWiped(std::string& text, const char* data, std::size_t size);

}  // namespace korvel::platform

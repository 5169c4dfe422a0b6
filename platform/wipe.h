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

}  // namespace korvel::platform

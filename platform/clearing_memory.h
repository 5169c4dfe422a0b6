// Heap blocks that are zeroed when they are freed or moved, for a library (libcurl) that keeps
// copies of secrets in its own buffers. The functions have the C library's signatures and
// contracts; a block from them goes back through clearingFree, never through free.
#pragma once

#include <cstddef>

namespace korvel::platform {

void* clearingMalloc(std::size_t size) noexcept;
// Zeroes the whole block, then frees it; nothing for null.
void clearingFree(void* block) noexcept;
// Moves the bytes to a new block and zeroes and frees the old one; on failure the old one stays.
void* clearingRealloc(void* block, std::size_t size) noexcept;
char* clearingStrdup(const char* text) noexcept;
void* clearingCalloc(std::size_t count, std::size_t size) noexcept;

}  // namespace korvel::platform

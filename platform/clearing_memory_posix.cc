#include "platform/clearing_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/wipe.h"

namespace korvel::platform {

namespace {

// Sits before each block: free is given no size, so the block keeps its own. Its alignment keeps
// the block after it aligned for any type, as malloc's are.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
};

BlockHeader* headerOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

}  // namespace

void* clearingMalloc(std::size_t size) noexcept {
    if (size > std::numeric_limits<std::size_t>::max() - sizeof(BlockHeader)) return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (header == nullptr) return nullptr;
    header->size = size;
    return header + 1;
}

void clearingFree(void* block) noexcept {
    if (block == nullptr) return;
    BlockHeader* header = headerOf(block);
    wipe(header, sizeof(BlockHeader) + header->size);
    std::free(header);
}

void* clearingRealloc(void* block, std::size_t size) noexcept {
    if (block == nullptr) return clearingMalloc(size);
    // Never grown in place: the C library's realloc would free the old bytes without zeroing them.
    void* moved = clearingMalloc(size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, std::min(size, headerOf(block)->size));
    clearingFree(block);
    return moved;
}

char* clearingStrdup(const char* text) noexcept {
    const std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(clearingMalloc(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

void* clearingCalloc(std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    void* block = clearingMalloc(count * size);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
}

}  // namespace korvel::platform

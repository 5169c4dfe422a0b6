// Arrays of Vulkan structures for one operation, taken from the device's scratch area.
#pragma once

#include <cstdint>

#include "render/vesk/linear_allocator.h"

namespace vesk::vulkan {

// Offsets become pointers only once every array of the operation is taken, since the area may
// move while it grows.
class ScratchArrays {
public:
    explicit ScratchArrays(LinearAllocator& scratch) : scratch_(scratch) { scratch_.reset(); }

    template <class T>
    uint32_t take(uint32_t count) {
        // Rounded to 8 bytes so every array starts aligned for its structures.
        return scratch_.allocate((count * static_cast<uint32_t>(sizeof(T)) + 7) & ~7u);
    }
    template <class T>
    T* at(uint32_t offset) {
        return reinterpret_cast<T*>(scratch_.at(offset));
    }

private:
    LinearAllocator& scratch_;
};

}  // namespace vesk::vulkan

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

    // An array whose bytes would pass the area's 32-bit offsets is not taken: the operation is
    // refused (see refused()) instead of working past a wrapped, too short array.
    template <class T>
    uint32_t take(uint32_t count) {
        // Rounded to 8 bytes so every array starts aligned for its structures.
        const uint64_t bytes = (uint64_t{count} * sizeof(T) + 7) & ~uint64_t{7};
        if (refused_ || bytes > UINT32_MAX - scratch_.used()) {
            refused_ = true;
            return 0;
        }
        return scratch_.allocate(static_cast<uint32_t>(bytes));
    }
    template <class T>
    T* at(uint32_t offset) {
        return reinterpret_cast<T*>(scratch_.at(offset));
    }
    // Whether an array was too long to take; the operation then uses none of them.
    bool refused() const { return refused_; }

private:
    LinearAllocator& scratch_;
    bool refused_ = false;
};

}  // namespace vesk::vulkan

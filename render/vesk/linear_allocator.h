// vesk::LinearAllocator: a growable scratch area for the temporary arrays one operation builds.
#pragma once

#include <cstdint>
#include <vector>

namespace vesk {

class LinearAllocator {
public:
    void init(uint32_t capacity) {
        data_.clear();
        data_.reserve(capacity);
    }
    // The byte offset of n new bytes; the area may move, so offsets become pointers only after the
    // operation's last allocation.
    uint32_t allocate(uint32_t n) {
        const uint32_t offset = static_cast<uint32_t>(data_.size());
        data_.resize(std::size_t{offset} + n);
        return offset;
    }
    void reset() { data_.clear(); }
    void free() { data_ = {}; }
    uint8_t* at(uint32_t offset) { return data_.data() + offset; }
    uint32_t used() const { return static_cast<uint32_t>(data_.size()); }
    uint32_t capacity() const { return static_cast<uint32_t>(data_.capacity()); }

private:
    std::vector<uint8_t> data_;
};

}  // namespace vesk

// vesk::HandlePool: fixed-size records stored by value, named by 32-bit generational handles.
#pragma once

#include <cstdint>
#include <vector>

namespace vesk {

class HandlePool {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr uint32_t kMaxSlots = 1u << 24;

    HandlePool() = default;
    HandlePool(const HandlePool&) = delete;
    HandlePool& operator=(const HandlePool&) = delete;
    HandlePool(HandlePool&&) = default;
    HandlePool& operator=(HandlePool&&) = default;

    void init(uint32_t itemSize, uint32_t capacity);
    // The new record's handle, or 0 when the pool cannot grow (out of memory, or 2^24 slots).
    uint32_t insert(const void* item);
    void* lookup(uint32_t handle);
    // 0, or 24 when the handle is not live (and nothing changes).
    int32_t release(uint32_t handle);
    uint32_t first() const { return first_; }
    uint32_t next(uint32_t slot) const { return next_[slot]; }
    void* itemAt(uint32_t slot) { return records_.data() + std::size_t{slot} * itemSize_; }
    uint32_t handleAt(uint32_t slot) const { return slot << 8 | generation_[slot]; }
    void destroy();

    uint32_t capacity() const { return capacity_; }
    uint32_t liveCount() const { return liveCount_; }

private:
    bool isFree(uint32_t slot) const { return (freeMap_[slot >> 5] >> (slot & 31)) & 1u; }
    void setFree(uint32_t slot) { freeMap_[slot >> 5] |= 1u << (slot & 31); }
    void clearFree(uint32_t slot) { freeMap_[slot >> 5] &= ~(1u << (slot & 31)); }
    bool grow();
    void addFreeSlots(uint32_t from, uint32_t to);
    // The slot a live handle names, or kNone.
    uint32_t liveSlot(uint32_t handle) const;

    uint32_t itemSize_ = 0;
    uint32_t capacity_ = 0;
    std::vector<uint8_t> records_;
    std::vector<uint8_t> generation_;
    std::vector<uint32_t> next_;
    std::vector<uint32_t> previous_;
    uint32_t first_ = kNone;
    uint32_t last_ = kNone;
    uint32_t liveCount_ = 0;
    std::vector<uint32_t> freeStack_;
    uint32_t freeHeight_ = 0;
    std::vector<uint32_t> freeMap_;
};

// A handle pool of one record type.
template <class T>
class TypedPool {
public:
    void init(uint32_t capacity) { pool_.init(sizeof(T), capacity); }
    uint32_t insert(const T& item) { return pool_.insert(&item); }
    T* lookup(uint64_t handle) {
        // Handles travel as 64-bit values; only a value that fits in 32 bits can be live.
        if (handle >> 32) return nullptr;
        return static_cast<T*>(pool_.lookup(static_cast<uint32_t>(handle)));
    }
    int32_t release(uint64_t handle) { return handle >> 32 ? 24 : pool_.release(static_cast<uint32_t>(handle)); }
    template <class F>
    void forEach(F&& visit) {
        for (uint32_t slot = pool_.first(); slot != HandlePool::kNone; slot = pool_.next(slot))
            visit(*static_cast<T*>(pool_.itemAt(slot)));
    }
    template <class F>
    void forEachHandle(F&& visit) {
        for (uint32_t slot = pool_.first(); slot != HandlePool::kNone; slot = pool_.next(slot))
            visit(uint64_t{pool_.handleAt(slot)}, *static_cast<T*>(pool_.itemAt(slot)));
    }
    void destroy() { pool_.destroy(); }
    uint32_t liveCount() const { return pool_.liveCount(); }

private:
    HandlePool pool_;
};

}  // namespace vesk

/*
 * Stores records in arrays indexed by slot. Unused slots wait on a stack and are marked in a
 * bitmap, while live ones form a doubly linked list in insertion order; insert and release keep
 * these in step. A handle is the slot shifted up by 8 bits plus an 8-bit generation, which lookup
 * and release check through liveSlot. Growing can move the records, so a pointer from lookup holds
 * only until the next insert.
 */
#include "render/vesk/handle_pool.h"

#include <cstring>
#include <new>

namespace vesk {

namespace {
// The same value that TypedPool::release returns for a handle wider than 32 bits.
constexpr int32_t kInvalidHandle = 24;
}

void HandlePool::init(uint32_t itemSize, uint32_t capacity) {
    destroy();
    // Must follow destroy(), which resets the item size to 0 with everything else.
    itemSize_ = itemSize;
    if (capacity > kMaxSlots) capacity = kMaxSlots;
    records_.resize(std::size_t{capacity} * itemSize);
    generation_.assign(capacity, 0);
    next_.assign(capacity, kNone);
    previous_.assign(capacity, kNone);
    freeStack_.resize(capacity);
    freeMap_.assign((capacity + 31) / 32, 0);
    addFreeSlots(0, capacity);
    capacity_ = capacity;
}

// Pushes slots [from, to) so that the lowest ends on top of the free stack.
void HandlePool::addFreeSlots(uint32_t from, uint32_t to) {
    for (uint32_t slot = to; slot > from; --slot) {
        freeStack_[freeHeight_++] = slot - 1;
        setFree(slot - 1);
    }
}

bool HandlePool::grow() {
    if (capacity_ >= kMaxSlots) return false;
    const uint32_t grown = capacity_ == 0 ? 1 : capacity_ * 2;
    try {
        records_.resize(std::size_t{grown} * itemSize_);
        generation_.resize(grown, 0);
        next_.resize(grown, kNone);
        previous_.resize(grown, kNone);
        freeStack_.resize(grown);
        freeMap_.resize((grown + 31) / 32, 0);
    } catch (const std::bad_alloc&) {
        // Some arrays may already be longer, but capacity_ is unchanged and no new slot has
        // reached the free stack, so the pool still works at its old size.
        return false;
    }
    addFreeSlots(capacity_, grown);
    capacity_ = grown;
    return true;
}

uint32_t HandlePool::insert(const void* item) {
    if (liveCount_ == capacity_ && !grow()) return 0;
    const uint32_t slot = freeStack_[--freeHeight_];
    clearFree(slot);
    previous_[slot] = last_;
    next_[slot] = kNone;
    if (last_ == kNone)
        first_ = slot;
    else
        next_[last_] = slot;
    last_ = slot;
    std::memcpy(itemAt(slot), item, itemSize_);
    uint8_t& generation = generation_[slot];
    // The wrap from 255 goes to 1, so no handle is ever 0, which insert returns for failure. The
    // first record in slot 3 gets 3 << 8 | 1 = 769.
    generation = generation == 255 ? 1 : generation + 1;
    ++liveCount_;
    return slot << 8 | generation;
}

uint32_t HandlePool::liveSlot(uint32_t handle) const {
    const uint32_t slot = handle >> 8;
    // The range check has to precede the array reads. A released slot keeps its generation until
    // it is reused, so only the free bit rejects a handle that was just released.
    if (handle == kNone || slot >= capacity_ || generation_[slot] != (handle & 0xFF) || isFree(slot)) return kNone;
    return slot;
}

void* HandlePool::lookup(uint32_t handle) {
    const uint32_t slot = liveSlot(handle);
    return slot == kNone ? nullptr : itemAt(slot);
}

int32_t HandlePool::release(uint32_t handle) {
    if (liveCount_ == 0) return kInvalidHandle;
    const uint32_t slot = liveSlot(handle);
    if (slot == kNone) return kInvalidHandle;
    const uint32_t before = previous_[slot];
    const uint32_t after = next_[slot];
    if (before == kNone)
        first_ = after;
    else
        next_[before] = after;
    if (after == kNone)
        last_ = before;
    else
        previous_[after] = before;
    next_[slot] = kNone;
    previous_[slot] = kNone;
    freeStack_[freeHeight_++] = slot;
    setFree(slot);
    --liveCount_;
    return 0;
}

void HandlePool::destroy() { *this = HandlePool(); }

}  // namespace vesk

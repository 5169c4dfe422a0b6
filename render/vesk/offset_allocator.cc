/*
 * Hands out offset ranges from one span of units. Each free range sits in a list chosen by its
 * size, and each range, free or used, sits in an address-ordered chain of neighbours. Requests
 * round their size class up while free ranges are filed rounded down, so the first range found
 * through the two bit masks is big enough. After init, allocate, or findAlignedPlace followed by
 * allocateAt, splits a range, and free joins a returned range with its free neighbours. A node's
 * list is worked out from its size, so the size changes only while the node is off its list.
 */
#include "render/vesk/offset_allocator.h"

#include <algorithm>
#include <bit>

namespace vesk {

namespace {

// The same number as VESK_ERROR_OUT_OF_MEMORY in vesk.h.
constexpr int32_t kOutOfMemory = 11;
// Three bits below the leading one give eight classes per power of two, which matches the eight
// bits of a leaf mask.
constexpr uint32_t kMantissaBits = 3;

}  // namespace

// Sizes below 8 are their own class. Above that the class is a small float: 100 has its highest
// bit at 6, so the exponent is 3 and 100 >> 3 is 12, giving 32 + 4 = 36, the class of 96 to 103.
uint32_t OffsetAllocator::classRoundDown(uint32_t size) {
    if (size < 8) return size;
    const uint32_t highest = 31 - std::countl_zero(size);
    const uint32_t exponent = highest - kMantissaBits;
    return 8 * (exponent + 1) + ((size >> exponent) & 7);
}

// Gives the first class in which every range is big enough: 100 goes to 37, which starts at 104,
// while 96 stays at 36. Adding one carries cleanly into the next power of two: 127 goes from 39 to
// 40, the class of 128.
uint32_t OffsetAllocator::classRoundUp(uint32_t size) {
    if (size < 8) return size;
    const uint32_t highest = 31 - std::countl_zero(size);
    const uint32_t exponent = highest - kMantissaBits;
    const uint32_t below = size & ((1u << exponent) - 1);
    return classRoundDown(size) + (below != 0 ? 1 : 0);
}

void OffsetAllocator::init(uint32_t size, uint32_t nodeCount) {
    *this = OffsetAllocator();
    // The default zero would read as node 0, so an empty list needs kNone.
    std::fill(std::begin(heads_), std::end(heads_), kNone);
    size_ = size;
    nodeCount_ = nodeCount;
    nodes_.assign(nodeCount, Node{});
    freeNodes_.resize(nodeCount);
    // The top of the stack is the end, so node 0 comes out first.
    for (uint32_t i = 0; i < nodeCount; ++i) freeNodes_[i] = nodeCount - 1 - i;
    // With no units or no nodes nothing is filed, and later requests get 11.
    if (nodeCount == 0 || size == 0) return;
    const uint32_t node = takeNode();
    nodes_[node].offset = 0;
    nodes_[node].size = size;
    insertFree(node);
}

uint32_t OffsetAllocator::takeNode() {
    if (freeNodes_.empty()) return kNone;
    const uint32_t node = freeNodes_.back();
    freeNodes_.pop_back();
    return node;
}

// Files the node at the head of its class list and sets both mask bits. The size must be final
// here, because removeFree finds the list again from it.
void OffsetAllocator::insertFree(uint32_t node) {
    Node& n = nodes_[node];
    const uint32_t sizeClass = classRoundDown(n.size);
    n.used = false;
    n.classPrevious = kNone;
    n.classNext = heads_[sizeClass];
    if (n.classNext != kNone) nodes_[n.classNext].classPrevious = node;
    heads_[sizeClass] = node;
    leafMasks_[sizeClass >> 3] |= uint8_t(1u << (sizeClass & 7));
    topMask_ |= 1u << (sizeClass >> 3);
}

// Must run before the node's size changes, or the wrong list head and mask bits would be touched.
// The top bit is cleared only when the whole group of eight classes is empty.
void OffsetAllocator::removeFree(uint32_t node) {
    Node& n = nodes_[node];
    const uint32_t sizeClass = classRoundDown(n.size);
    if (n.classPrevious != kNone)
        nodes_[n.classPrevious].classNext = n.classNext;
    else
        heads_[sizeClass] = n.classNext;
    if (n.classNext != kNone) nodes_[n.classNext].classPrevious = n.classPrevious;
    n.classNext = n.classPrevious = kNone;
    if (heads_[sizeClass] == kNone) {
        leafMasks_[sizeClass >> 3] &= uint8_t(~(1u << (sizeClass & 7)));
        if (leafMasks_[sizeClass >> 3] == 0) topMask_ &= ~(1u << (sizeClass >> 3));
    }
}

// For size 100 the class is 37: group 4, where bits 5 to 7 are tried first. If they are clear, the
// lowest set top bit above 4 names the next group, and any class there is large enough.
uint32_t OffsetAllocator::search(uint32_t size) const {
    const uint32_t sizeClass = classRoundUp(size);
    if (sizeClass >= 256) return kNone;
    const uint32_t group = sizeClass >> 3;
    const uint32_t inGroup = leafMasks_[group] & (0xFFu << (sizeClass & 7));
    if (inGroup != 0) return heads_[group * 8 + std::countr_zero(inGroup)];
    const uint32_t higher = group == 31 ? 0 : topMask_ & ~((2u << group) - 1);
    if (higher == 0) return kNone;
    const uint32_t found = std::countr_zero(higher);
    return heads_[found * 8 + std::countr_zero(uint32_t{leafMasks_[found]})];
}

int32_t OffsetAllocator::allocate(uint32_t size, Allocation* allocation) {
    const uint32_t node = search(size);
    if (node == kNone) return kOutOfMemory;
    return allocateAt(node, nodes_[node].offset, size, allocation);
}

// Reserves nothing: the place is meant for allocateAt before the allocator changes again. The
// alignment must not be zero, but division lets it be other than a power of two.
int32_t OffsetAllocator::findAlignedPlace(uint32_t size, uint32_t alignment, Place* place) const {
    const auto alignUp = [alignment](uint64_t offset) { return (offset + alignment - 1) / alignment * alignment; };
    uint32_t node = search(size);
    if (node == kNone) return kOutOfMemory;
    uint64_t aligned = alignUp(nodes_[node].offset);
    // A range at offset 10 asked for 100 units aligned to 64 starts at 64 and needs 154 units. If
    // it is shorter, a second search asks for 163, enough for the worst padding of 63.
    if (aligned + size > uint64_t{nodes_[node].offset} + nodes_[node].size) {
        const uint64_t padded = uint64_t{size} + alignment - 1;
        if (padded > 0xFFFFFFFFu) return kOutOfMemory;
        node = search(static_cast<uint32_t>(padded));
        if (node == kNone) return kOutOfMemory;
        aligned = alignUp(nodes_[node].offset);
    }
    *place = {node, static_cast<uint32_t>(aligned)};
    return 0;
}

// Carves the request out of a free node that must contain it. From a node at 10 with size 200,
// offset 64 and size 100 leave a front gap of 54 and a tail of 46.
int32_t OffsetAllocator::allocateAt(uint32_t node, uint32_t offset, uint32_t size, Allocation* allocation) {
    Node& n = nodes_[node];
    const uint32_t front = offset - n.offset;
    const uint32_t tail = n.size - front - size;
    const bool previousFree = n.neighbourPrevious != kNone && !nodes_[n.neighbourPrevious].used;
    const bool nextFree = n.neighbourNext != kNone && !nodes_[n.neighbourNext].used;
    // A gap beside a free neighbour is merged into it and costs no node.
    const uint32_t needed = (front != 0 && !previousFree) + (tail != 0 && !nextFree);
    // Refused before any change when the gaps would need more nodes than are left.
    if (freeNodes_.size() < needed) return kOutOfMemory;

    removeFree(node);
    // Kept because the node's offset is overwritten before the front gap is built.
    const uint32_t oldOffset = n.offset;
    n.used = true;
    n.offset = offset;
    n.size = size;
    if (front != 0) {
        if (previousFree) {
            const uint32_t previous = n.neighbourPrevious;
            removeFree(previous);
            nodes_[previous].size += front;
            insertFree(previous);
        } else {
            const uint32_t gap = takeNode();
            nodes_[gap] = Node{oldOffset, front, kNone, kNone, node, n.neighbourPrevious, false};
            if (n.neighbourPrevious != kNone) nodes_[n.neighbourPrevious].neighbourNext = gap;
            n.neighbourPrevious = gap;
            insertFree(gap);
        }
    }
    if (tail != 0) {
        if (nextFree) {
            const uint32_t next = n.neighbourNext;
            removeFree(next);
            nodes_[next].offset -= tail;
            nodes_[next].size += tail;
            insertFree(next);
        } else {
            const uint32_t gap = takeNode();
            nodes_[gap] = Node{offset + size, tail, kNone, kNone, n.neighbourNext, node, false};
            if (n.neighbourNext != kNone) nodes_[n.neighbourNext].neighbourPrevious = gap;
            n.neighbourNext = gap;
            insertFree(gap);
        }
    }
    *allocation = {offset, node};
    return 0;
}

// Numbers out of range, kNone included, and nodes not in use are ignored. A free neighbour leaves
// its list before its size is absorbed, and the merged range is filed once at the end with its
// full size.
void OffsetAllocator::free(uint32_t node) {
    if (node >= nodeCount_ || !nodes_[node].used) return;
    Node& n = nodes_[node];
    if (const uint32_t previous = n.neighbourPrevious; previous != kNone && !nodes_[previous].used) {
        removeFree(previous);
        n.offset = nodes_[previous].offset;
        n.size += nodes_[previous].size;
        n.neighbourPrevious = nodes_[previous].neighbourPrevious;
        if (n.neighbourPrevious != kNone) nodes_[n.neighbourPrevious].neighbourNext = node;
        releaseNode(previous);
    }
    if (const uint32_t next = n.neighbourNext; next != kNone && !nodes_[next].used) {
        removeFree(next);
        n.size += nodes_[next].size;
        n.neighbourNext = nodes_[next].neighbourNext;
        if (n.neighbourNext != kNone) nodes_[n.neighbourNext].neighbourPrevious = node;
        releaseNode(next);
    }
    insertFree(node);
}

// Spare nodes may hold stale links, so they are marked first. The one remaining node without a
// previous neighbour starts the address chain.
std::vector<uint32_t> OffsetAllocator::freeRanges() const {
    std::vector<uint32_t> ranges;
    std::vector<bool> spare(nodeCount_, false);
    for (uint32_t node : freeNodes_) spare[node] = true;
    uint32_t node = kNone;
    for (uint32_t i = 0; i < nodeCount_ && node == kNone; ++i)
        if (!spare[i] && nodes_[i].neighbourPrevious == kNone) node = i;
    for (; node != kNone; node = nodes_[node].neighbourNext)
        if (!nodes_[node].used) ranges.push_back(nodes_[node].size);
    return ranges;
}

}  // namespace vesk

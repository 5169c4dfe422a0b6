// vesk::OffsetAllocator: ranges of units inside one block or heap, found through size classes.
#pragma once

#include <cstdint>
#include <vector>

namespace vesk {

class OffsetAllocator {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Allocation {
        uint32_t offset = kNone;
        uint32_t node = kNone;
    };
    struct Place {
        uint32_t node = kNone;
        uint32_t offset = 0;
    };

    // The class a free range of this size is filed under, and the first class a request looks in.
    static uint32_t classRoundDown(uint32_t size);
    static uint32_t classRoundUp(uint32_t size);

    void init(uint32_t size, uint32_t nodeCount);
    // 0, or 11 when no range fits or no node is left.
    int32_t allocate(uint32_t size, Allocation* allocation);
    int32_t findAlignedPlace(uint32_t size, uint32_t alignment, Place* place) const;
    int32_t allocateAt(uint32_t node, uint32_t offset, uint32_t size, Allocation* allocation);
    void free(uint32_t node);
    void destroy() { *this = OffsetAllocator(); }

    uint32_t nodeOffset(uint32_t node) const { return nodes_[node].offset; }
    uint32_t nodeSize(uint32_t node) const { return nodes_[node].size; }
    // The sizes of the free ranges in address order, for checks of merging.
    std::vector<uint32_t> freeRanges() const;

private:
    struct Node {
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t classNext = kNone;
        uint32_t classPrevious = kNone;
        uint32_t neighbourNext = kNone;
        uint32_t neighbourPrevious = kNone;
        bool used = false;
    };

    uint32_t search(uint32_t size) const;
    uint32_t takeNode();
    void releaseNode(uint32_t node) { freeNodes_.push_back(node); }
    void insertFree(uint32_t node);
    void removeFree(uint32_t node);

    uint32_t topMask_ = 0;
    uint8_t leafMasks_[32] = {};
    uint32_t heads_[256] = {};
    std::vector<Node> nodes_;
    std::vector<uint32_t> freeNodes_;
    uint32_t nodeCount_ = 0;
    uint32_t size_ = 0;
};

}  // namespace vesk

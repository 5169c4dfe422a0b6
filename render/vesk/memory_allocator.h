// vesk::MemoryAllocator: all device memory of one device, as dedicated allocations and as
// sub-allocations from large blocks per memory type, kept apart by granularity pages.
#pragma once

#include <cstdint>
#include <vector>

#include "render/vesk/handle_pool.h"
#include "render/vesk/offset_allocator.h"

// Where a resource's memory lives; kept inside every resource record.
struct VeskAllocation {
    uint64_t memory;  // the device memory object
    uint32_t offset;
    uint32_t record;  // handle of the allocator's device-memory record
    uint32_t node;    // offset-allocator node, or none for a dedicated allocation
};

struct VeskMemoryRequest {
    uint64_t size;
    uint64_t alignment;
    uint32_t memoryTypeBits;
    uint32_t requiredFlags;
    uint32_t preferredFlags;
    uint32_t avoidedFlags;
    uint32_t kind;  // 1 linear (buffers, heaps), 2 optimal (textures)
    uint32_t mode;  // 0 automatic, 1 dedicated, 2 dedicated only when large or required
    uint8_t prefersDedicated;
    uint8_t requiresDedicated;
};

namespace vesk {

// Memory property bits, with the values of the device interface.
inline constexpr uint32_t kMemoryDeviceLocal = 0x1;
inline constexpr uint32_t kMemoryHostVisible = 0x2;
inline constexpr uint32_t kMemoryHostCoherent = 0x4;
inline constexpr uint32_t kMemoryHostCached = 0x8;
inline constexpr uint32_t kMemoryProtected = 0x20;

inline constexpr uint32_t kResourceLinear = 1;
inline constexpr uint32_t kResourceOptimal = 2;

struct MemoryTypes {
    uint32_t count = 0;
    uint32_t flags[32] = {};
    uint32_t heap[32] = {};
};

// The device calls the allocator makes; the Vulkan backend implements them, tests fake them.
class DeviceMemoryApi {
public:
    virtual ~DeviceMemoryApi() = default;
    // 0, or nonzero when the device gives no memory.
    virtual int32_t allocateMemory(uint32_t type, uint64_t size, uint64_t* memory) = 0;
    virtual void freeMemory(uint64_t memory) = 0;
    // 0, or nonzero when mapping fails.
    virtual int32_t mapMemory(uint64_t memory, void** data) = 0;
    virtual void unmapMemory(uint64_t memory) = 0;
    virtual void heapBudget(uint32_t heap, uint64_t* usage, uint64_t* budget) = 0;
};

class MemoryAllocator {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    MemoryAllocator() = default;
    MemoryAllocator(const MemoryAllocator&) = delete;
    MemoryAllocator& operator=(const MemoryAllocator&) = delete;

    void init(DeviceMemoryApi* api, const MemoryTypes& types, uint32_t blockSize, uint32_t maxAllocationsPerBlock,
              uint32_t maxBlocks, uint64_t granularity);
    // 0, or 11 when no memory, budget or space is left.
    int32_t allocate(const VeskMemoryRequest& request, VeskAllocation* allocation);
    void free(const VeskAllocation& allocation);
    // 0, 24 for an allocation this allocator does not hold, 27 when mapping fails.
    int32_t map(const VeskAllocation& allocation, void** data);
    void unmap(const VeskAllocation& allocation);
    void destroy();

    uint32_t blockCount() const { return static_cast<uint32_t>(blocks_.size()); }
    uint32_t memoryObjectCount() const { return records_.liveCount(); }
    // The page word of a block's page: count in bits 0-9, resource kind in bits 10-15.
    uint16_t pageWord(uint32_t block, uint32_t page) const { return blocks_[block].pages[page]; }
    const OffsetAllocator& blockRanges(uint32_t block) const { return blocks_[block].ranges; }

private:
    struct Block {
        OffsetAllocator ranges;
        uint32_t record = 0;
        uint32_t nextOfType = kNone;
        std::vector<uint16_t> pages;
    };
    struct MemoryRecord {
        uint64_t memory;
        uint64_t size;
        void* mapped;
        uint32_t type;
        uint32_t mapCount;
        uint32_t block;
    };

    uint32_t chooseType(uint32_t allowed, const VeskMemoryRequest& request) const;
    int32_t allocateDedicated(uint32_t type, const VeskMemoryRequest& request, VeskAllocation* allocation);
    int32_t subAllocate(uint32_t type, const VeskMemoryRequest& request, VeskAllocation* allocation);
    int32_t newMemory(uint32_t type, uint64_t size, uint32_t block, uint32_t* record);
    int32_t place(Block& block, const VeskMemoryRequest& request, OffsetAllocator::Place* place) const;
    int32_t allocateInBlock(uint32_t block, const VeskMemoryRequest& request, VeskAllocation* allocation);
    void touchPages(Block& block, uint32_t offset, uint32_t size, uint32_t kind);
    void untouchPages(Block& block, uint32_t offset, uint32_t size);

    DeviceMemoryApi* api_ = nullptr;
    MemoryTypes types_;
    std::vector<Block> blocks_;
    uint32_t firstBlock_[32];
    uint32_t lastUsedBlock_[32];
    uint32_t blockSize_ = 0;
    uint32_t maxBlocks_ = 0;
    uint32_t maxAllocationsPerBlock_ = 0;
    uint64_t granularity_ = 1;
    TypedPool<MemoryRecord> records_;
};

}  // namespace vesk

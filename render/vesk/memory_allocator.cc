/*
 * Serves memory requests either with a device memory object of their own or with a range inside a
 * large block shared by requests of one memory type. allocate picks a type, tries it, and moves on
 * to the next best type on failure. Every device memory object has a record in records_, whose
 * block field is an index into blocks_ or kNone for a dedicated one. With a granularity above 1,
 * each block also counts the allocations touching its pages, so that place can keep linear and
 * optimal resources off the same page. Blocks stay allocated until destroy.
 */
#include "render/vesk/memory_allocator.h"

#include <algorithm>
#include <bit>

namespace vesk {

namespace {

constexpr int32_t kOutOfMemory = 11;
constexpr int32_t kInvalidHandle = 24;
constexpr int32_t kBackend = 27;
// The low 10 bits of a page word hold the count, so at most 1023 allocations can touch one page;
// the kind sits above them.
constexpr uint16_t kCountMask = 0x3FF;
constexpr uint32_t kKindShift = 10;

uint64_t alignUp(uint64_t value, uint64_t alignment) {
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

}  // namespace

// Gives no device memory back, so an allocator already in use needs destroy() first. The api
// pointer is kept and must outlive the allocator's use.
void MemoryAllocator::init(DeviceMemoryApi* api, const MemoryTypes& types, uint32_t blockSize,
                           uint32_t maxAllocationsPerBlock, uint32_t maxBlocks, uint64_t granularity) {
    api_ = api;
    types_ = types;
    blockSize_ = blockSize;
    maxAllocationsPerBlock_ = maxAllocationsPerBlock;
    maxBlocks_ = maxBlocks;
    granularity_ = granularity == 0 ? 1 : granularity;
    blocks_.clear();
    // subAllocate never goes beyond maxBlocks, so with this reservation adding a block does not
    // move the existing ones.
    blocks_.reserve(maxBlocks);
    std::fill(std::begin(firstBlock_), std::end(firstBlock_), kNone);
    std::fill(std::begin(lastUsedBlock_), std::end(lastUsedBlock_), kNone);
    records_.init(maxBlocks);
}

uint32_t MemoryAllocator::chooseType(uint32_t allowed, const VeskMemoryRequest& request) const {
    uint32_t best = kNone;
    int bestCost = 0;
    for (uint32_t type = 0; type < types_.count; ++type) {
        const uint32_t flags = types_.flags[type];
        if (!(allowed >> type & 1) || (flags & request.requiredFlags) != request.requiredFlags ||
            (flags & kMemoryProtected))
            continue;
        // One point for each avoided flag the type has and one for each preferred flag it lacks. A
        // type with one avoided flag that misses one of two preferred flags costs 2.
        const int cost = std::popcount(flags & request.avoidedFlags) + std::popcount(request.preferredFlags & ~flags);
        // Equal costs go to the later type.
        if (best == kNone || cost <= bestCost) {
            best = type;
            bestCost = cost;
        }
    }
    return best;
}

// The mode settles whether to try a block first. In automatic mode with a block size of 1000, a
// request of 700 bytes goes to a block and one of 701 gets its own memory, unless the resource
// prefers or requires a dedicated allocation.
int32_t MemoryAllocator::allocate(const VeskMemoryRequest& request, VeskAllocation* allocation) {
    bool dedicated = false;
    switch (request.mode) {
        case 1:
            dedicated = true;
            break;
        case 2:
            dedicated = request.size > blockSize_ || request.requiresDedicated;
            break;
        default:
            // size > 0.7 x block size, in integers.
            dedicated =
                request.size * 10 > uint64_t{blockSize_} * 7 || request.prefersDedicated || request.requiresDedicated;
            break;
    }
    uint32_t allowed = request.memoryTypeBits;
    for (;;) {
        const uint32_t type = chooseType(allowed, request);
        if (type == kNone) return kOutOfMemory;
        int32_t result =
            dedicated ? allocateDedicated(type, request, allocation) : subAllocate(type, request, allocation);
        // When no block can serve the request, a dedicated allocation of the same type is tried
        // before a less suitable type.
        if (!dedicated && result == kOutOfMemory) result = allocateDedicated(type, request, allocation);
        if (result == 0) return 0;
        // Each failed type leaves the mask, so the loop ends once chooseType finds none left.
        allowed &= ~(1u << type);
    }
}

// Checks the heap budget first, then allocates and records the memory. On failure nothing stays
// allocated and *record is not written.
int32_t MemoryAllocator::newMemory(uint32_t type, uint64_t size, uint32_t block, uint32_t* record) {
    uint64_t usage = 0;
    uint64_t budget = 0;
    api_->heapBudget(types_.heap[type], &usage, &budget);
    if (usage + size > budget) return kOutOfMemory;
    uint64_t memory = 0;
    if (api_->allocateMemory(type, size, &memory) != 0) return kOutOfMemory;
    const uint32_t handle = records_.insert({memory, size, nullptr, type, 0, block});
    if (handle == 0) {
        // Without a record, neither free nor destroy could find this memory again.
        api_->freeMemory(memory);
        return kOutOfMemory;
    }
    *record = handle;
    return 0;
}

int32_t MemoryAllocator::allocateDedicated(uint32_t type, const VeskMemoryRequest& request,
                                           VeskAllocation* allocation) {
    uint32_t record = 0;
    if (const int32_t result = newMemory(type, request.size, kNone, &record); result != 0) return result;
    *allocation = {records_.lookup(record)->memory, 0, record, OffsetAllocator::kNone};
    return 0;
}

// Tries the block last used for this type, then the type's other blocks from newest to oldest, and
// only then allocates a new one.
int32_t MemoryAllocator::subAllocate(uint32_t type, const VeskMemoryRequest& request, VeskAllocation* allocation) {
    if (request.size > blockSize_) return kOutOfMemory;
    const uint32_t lastUsed = lastUsedBlock_[type];
    if (lastUsed != kNone && allocateInBlock(lastUsed, request, allocation) == 0) return 0;
    for (uint32_t block = firstBlock_[type]; block != kNone; block = blocks_[block].nextOfType)
        if (block != lastUsed && allocateInBlock(block, request, allocation) == 0) return 0;
    if (blocks_.size() >= maxBlocks_) return kOutOfMemory;

    // The memory record needs the block's index before the block exists; the block is appended at
    // exactly this index below.
    const uint32_t index = static_cast<uint32_t>(blocks_.size());
    uint32_t record = 0;
    if (const int32_t result = newMemory(type, blockSize_, index, &record); result != 0) return result;
    // Recorded only now that its memory exists.
    Block& block = blocks_.emplace_back();
    block.ranges.init(blockSize_, maxAllocationsPerBlock_);
    block.record = record;
    block.nextOfType = firstBlock_[type];
    // One word per page, with a partial last page counted: 2500 bytes at granularity 1024 need 3
    // words. Zero means an empty page without a kind.
    if (granularity_ > 1) block.pages.assign((blockSize_ + granularity_ - 1) / granularity_, 0);
    firstBlock_[type] = index;
    return allocateInBlock(index, request, allocation);
}

// Finds an offset whose first and last pages hold no resource of the other kind, without reserving
// it. Pages between them lie wholly inside the free range, so they need no check.
int32_t MemoryAllocator::place(Block& block, const VeskMemoryRequest& request, OffsetAllocator::Place* found) const {
    const uint32_t size = static_cast<uint32_t>(request.size);
    const uint32_t alignment = static_cast<uint32_t>(std::max<uint64_t>(request.alignment, 1));
    if (granularity_ <= 1) return block.ranges.findAlignedPlace(size, alignment, found);
    const auto kindOf = [&](uint64_t page) { return uint32_t(block.pages[page] >> kKindShift); };
    const auto countOf = [&](uint64_t page) { return uint32_t(block.pages[page] & kCountMask); };
    uint64_t searched = size;
    // Each retry asks for granularity - 1 bytes more, to leave room for moving the start to
    // another page. With size 256 and granularity 1024 the searches are for 256, 1279 and 2302
    // bytes.
    for (int attempt = 0; attempt < 3; ++attempt, searched += granularity_ - 1) {
        if (searched > 0xFFFFFFFFu) return kOutOfMemory;
        OffsetAllocator::Place candidate;
        if (block.ranges.findAlignedPlace(static_cast<uint32_t>(searched), alignment, &candidate) != 0)
            return kOutOfMemory;
        uint64_t offset = candidate.offset;
        const uint64_t firstPage = offset / granularity_;
        const uint32_t firstKind = kindOf(firstPage);
        // The start moves past a page of the other kind: offset 1280 lies in page 1 at granularity
        // 1024, so it becomes 2048, or the next aligned offset after that.
        if (firstKind != 0 && firstKind != request.kind) offset = alignUp((firstPage + 1) * granularity_, alignment);
        const uint64_t end = offset + size;
        const uint64_t nodeEnd =
            uint64_t{block.ranges.nodeOffset(candidate.node)} + block.ranges.nodeSize(candidate.node);
        // After the move the range may run past the free node; a wider search may find a larger
        // one.
        if (end > nodeEnd) continue;
        const uint64_t lastPage = (end - 1) / granularity_;
        const uint32_t lastKind = kindOf(lastPage);
        // A page whose count would overflow its 10 bits takes nothing more.
        if (countOf(offset / granularity_) == kCountMask || countOf(lastPage) == kCountMask) continue;
        if (lastKind == 0 || lastKind == request.kind) {
            *found = {candidate.node, static_cast<uint32_t>(offset)};
            return 0;
        }
    }
    return kOutOfMemory;
}

// Reserves the place found, counts its pages and makes this the type's last used block.
// *allocation is written only on success.
int32_t MemoryAllocator::allocateInBlock(uint32_t index, const VeskMemoryRequest& request, VeskAllocation* allocation) {
    Block& block = blocks_[index];
    OffsetAllocator::Place found;
    if (place(block, request, &found) != 0) return kOutOfMemory;
    OffsetAllocator::Allocation range;
    if (block.ranges.allocateAt(found.node, found.offset, static_cast<uint32_t>(request.size), &range) != 0)
        return kOutOfMemory;
    if (granularity_ > 1) touchPages(block, range.offset, static_cast<uint32_t>(request.size), request.kind);
    const uint32_t type = records_.lookup(block.record)->type;
    lastUsedBlock_[type] = index;
    *allocation = {records_.lookup(block.record)->memory, range.offset, block.record, range.node};
    return 0;
}

void MemoryAllocator::touchPages(Block& block, uint32_t offset, uint32_t size, uint32_t kind) {
    const uint64_t first = offset / granularity_;
    const uint64_t last = (uint64_t{offset} + std::max<uint32_t>(size, 1) - 1) / granularity_;
    // A range within one page is counted once, hence the break. Writing the kind again changes
    // nothing on a shared page, since place admits only the same kind. The first optimal
    // allocation on a page gives 2 << 10 | 1 = 2049.
    for (uint64_t page : {first, last}) {
        const uint16_t count = (block.pages[page] & kCountMask) + 1;
        block.pages[page] = uint16_t(count | kind << kKindShift);
        if (first == last) break;
    }
}

void MemoryAllocator::untouchPages(Block& block, uint32_t offset, uint32_t size) {
    const uint64_t first = offset / granularity_;
    const uint64_t last = (uint64_t{offset} + std::max<uint32_t>(size, 1) - 1) / granularity_;
    for (uint64_t page : {first, last}) {
        const uint16_t count = block.pages[page] & kCountMask;
        // The last allocation to leave clears the kind as well, which opens the page to either
        // kind again.
        block.pages[page] = count <= 1 ? 0 : uint16_t((block.pages[page] & ~kCountMask) | (count - 1));
        if (first == last) break;
    }
}

// A dedicated allocation returns its memory to the device, unmapping it first if needed. For a
// range in a block, only the range is freed: the block's map count stays as it is, so unmap must
// balance map before this call. An unknown record is ignored.
void MemoryAllocator::free(const VeskAllocation& allocation) {
    MemoryRecord* record = records_.lookup(allocation.record);
    if (record == nullptr) return;
    if (record->block == kNone) {
        if (record->mapCount != 0) api_->unmapMemory(record->memory);
        api_->freeMemory(record->memory);
        records_.release(allocation.record);
        return;
    }
    Block& block = blocks_[record->block];
    // The next request of this type starts with the block that has just gained room.
    lastUsedBlock_[record->type] = record->block;
    // The node's offset and size are read before the node is given back.
    if (granularity_ > 1)
        untouchPages(block, block.ranges.nodeOffset(allocation.node), block.ranges.nodeSize(allocation.node));
    block.ranges.free(allocation.node);
}

// The whole memory object is mapped once and shared by all allocations in it, with a count of
// users. Two map calls cause one mapMemory, and the second unmap undoes it. A failed mapping
// leaves the count at 0.
int32_t MemoryAllocator::map(const VeskAllocation& allocation, void** data) {
    MemoryRecord* record = records_.lookup(allocation.record);
    if (record == nullptr) return kInvalidHandle;
    if (record->mapCount == 0 && api_->mapMemory(record->memory, &record->mapped) != 0) return kBackend;
    ++record->mapCount;
    *data = static_cast<uint8_t*>(record->mapped) + allocation.offset;
    return 0;
}

void MemoryAllocator::unmap(const VeskAllocation& allocation) {
    MemoryRecord* record = records_.lookup(allocation.record);
    if (record == nullptr || record->mapCount == 0) return;
    if (--record->mapCount == 0) {
        api_->unmapMemory(record->memory);
        record->mapped = nullptr;
    }
}

// Frees every device memory object, blocks and dedicated ones alike, so all allocations handed out
// become invalid. The records must be visited before the pool that holds them is destroyed.
void MemoryAllocator::destroy() {
    blocks_.clear();
    records_.forEach([this](MemoryRecord& record) {
        if (record.mapCount != 0) api_->unmapMemory(record.memory);
        api_->freeMemory(record.memory);
    });
    records_.destroy();
    // The indices refer to blocks that are gone, so they are reset with them.
    std::fill(std::begin(firstBlock_), std::end(firstBlock_), kNone);
    std::fill(std::begin(lastUsedBlock_), std::end(lastUsedBlock_), kNone);
}

}  // namespace vesk

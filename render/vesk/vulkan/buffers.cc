/*
 * Creates, maps, writes and destroys Vulkan buffers, each bound to memory from the device's
 * allocator. A creation request is checked, translated into Vulkan usage bits and memory property
 * masks, and passed to makeBuffer, which does the Vulkan work; the result becomes a record behind
 * a handle in device.buffers. makeMappedBuffer takes the same path but hands its objects straight
 * to the caller, with no handle. Mappings made through a handle are counted in the record, so
 * destruction can undo those still open before the memory is freed.
 */
#include "render/vesk/vulkan/buffers.h"

#include <array>
#include <cstring>

namespace vesk::vulkan {

namespace {

// Memory property masks for one kind of buffer, passed on to the allocator's request: bits the
// memory must have, bits it should have, and bits to keep away from where there is a choice.
struct MemoryKind {
    uint32_t required;
    uint32_t preferred;
    uint32_t avoided;
};

constexpr uint32_t kHostVisible = kMemoryHostVisible | kMemoryHostCoherent;
// Indexed by desc->memoryKind, so the order of the rows matters to callers. The host-visible rows
// also require coherent memory, which lets writeBuffer copy without a flush.
constexpr std::array<MemoryKind, 4> memoryKinds{{
    {kMemoryDeviceLocal, 0, kMemoryHostVisible},
    {kHostVisible, kMemoryDeviceLocal, kMemoryHostCached},
    {kHostVisible, 0, kMemoryDeviceLocal | kMemoryHostCached},
    {kHostVisible, kMemoryHostCached, 0},
}};

constexpr uint32_t kKnownUsage = 255;

// Bit n of usage selects bits[n]: usage 65 has bits 0 and 6 set and gives vertex buffer and
// transfer source. The device-address bit is in every result because makeBuffer reads the address
// of each buffer it makes.
VkBufferUsageFlags vulkanUsage(uint32_t usage) {
    constexpr std::array<VkBufferUsageFlags, 8> bits{
        VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,   VK_BUFFER_USAGE_INDEX_BUFFER_BIT,
        VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,  VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
        VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT, VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR,
        VK_BUFFER_USAGE_TRANSFER_SRC_BIT,    VK_BUFFER_USAGE_TRANSFER_DST_BIT,
    };
    VkBufferUsageFlags flags = VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
    for (size_t bit = 0; bit < bits.size(); ++bit)
        if (usage >> bit & 1) flags |= bits[bit];
    return flags;
}

}  // namespace

VeskResult createBuffer(VeskDevice* object, const VeskBufferDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    // memoryKind is checked here because it indexes memoryKinds below. Unknown usage bits are
    // refused rather than silently dropped.
    if (desc == nullptr || out == nullptr || desc->size == 0 || desc->memoryKind >= memoryKinds.size() ||
        desc->allocationMode > 2 || (desc->usage & ~kKnownUsage))
        return VESK_ERROR_INVALID_HANDLE;
    // Acceleration-structure input needs the extension the device may lack.
    if ((desc->usage & VESK_BUFFER_USAGE_ACCELERATION_STRUCTURE_INPUT) && !device.accelerationStructures)
        return VESK_ERROR_NOT_SUPPORTED;

    const MemoryKind& kind = memoryKinds[desc->memoryKind];
    BufferObjects made{};
    if (const VeskResult result = makeBuffer(device, desc->size, vulkanUsage(desc->usage), desc->allocationMode,
                                             kind.required, kind.preferred, kind.avoided, &made);
        result != VESK_SUCCESS)
        return result;
    return keepRecord(device.buffers,
                      BufferRecord{made.buffer, 0, made.allocation, made.address, desc->usage, desc->size}, out,
                      [&] { destroyMadeBuffer(device, made); });
}

// Callers must include the device-address bit in usage, since the address is read unconditionally.
// out is written only once every step has succeeded.
VeskResult makeBuffer(Device& device, VkDeviceSize size, VkBufferUsageFlags usage, uint32_t mode, uint32_t required,
                      uint32_t preferred, uint32_t avoided, BufferObjects* out) {
    auto info = vkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VkBuffer buffer = VK_NULL_HANDLE;
    if (device.vk.vkCreateBuffer(device.device, &info, nullptr, &buffer) != VK_SUCCESS) return VESK_ERROR_BACKEND;

    auto dedicated = vkStruct<VkMemoryDedicatedRequirements>(VK_STRUCTURE_TYPE_MEMORY_DEDICATED_REQUIREMENTS);
    auto requirements = vkStruct<VkMemoryRequirements2>(VK_STRUCTURE_TYPE_MEMORY_REQUIREMENTS_2, &dedicated);
    auto query = vkStruct<VkBufferMemoryRequirementsInfo2>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_REQUIREMENTS_INFO_2);
    query.buffer = buffer;
    device.vk.vkGetBufferMemoryRequirements2(device.device, &query, &requirements);

    const VeskMemoryRequest request =
        memoryRequest(requirements, dedicated, kResourceLinear, mode, required, preferred, avoided);
    VeskAllocation allocation{};
    if (const int32_t result = device.memory.allocate(request, &allocation); result != 0) {
        device.vk.vkDestroyBuffer(device.device, buffer, nullptr);
        return result;
    }
    if (device.vk.vkBindBufferMemory(device.device, buffer, reinterpret_cast<VkDeviceMemory>(allocation.memory),
                                     allocation.offset) != VK_SUCCESS) {
        // Binding is the last step that can fail, so both the buffer and its memory have to be
        // undone here, the buffer first.
        device.vk.vkDestroyBuffer(device.device, buffer, nullptr);
        device.memory.free(allocation);
        return VESK_ERROR_BACKEND;
    }
    // Vulkan requires the buffer to be bound to memory before its address is queried, so this must
    // stay after the bind.
    auto addressInfo = vkStruct<VkBufferDeviceAddressInfo>(VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO);
    addressInfo.buffer = buffer;
    *out = {buffer, allocation, device.vk.vkGetBufferDeviceAddress(device.device, &addressInfo)};
    return VESK_SUCCESS;
}

VeskResult makeMappedBuffer(Device& device, VkDeviceSize size, VkBufferUsageFlags usage, BufferObjects* out,
                            void** mapped) {
    if (const VeskResult result =
            makeBuffer(device, size, usage, 0, kHostVisible, 0, kMemoryDeviceLocal | kMemoryHostCached, out);
        result != VESK_SUCCESS)
        return result;
    // A failed map takes the buffer down again, but out keeps the old values, so callers must go
    // by the result.
    if (const int32_t result = device.memory.map(out->allocation, mapped); result != 0) {
        destroyMadeBuffer(device, *out);
        return result;
    }
    return VESK_SUCCESS;
}

void destroyMadeBuffer(Device& device, const BufferObjects& made) {
    device.vk.vkDestroyBuffer(device.device, made.buffer, nullptr);
    device.memory.free(made.allocation);
}

void destroyBufferObjects(Device& device, BufferRecord& record) {
    // Each successful mapBuffer added one to the count, so a count of 2 means two unmaps here
    // before the memory is freed.
    for (; record.mapCount > 0; --record.mapCount) device.memory.unmap(record.allocation);
    device.vk.vkDestroyBuffer(device.device, record.buffer, nullptr);
    device.memory.free(record.allocation);
}

VeskResult destroyBuffer(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    BufferRecord* found = device.buffers.lookup(handle);
    if (found == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // The record is copied out because found points into the table, whose entry is given up by
    // release. There is no check for a lost device, so destruction still runs after a loss.
    BufferRecord record = *found;
    device.buffers.release(handle);
    destroyBufferObjects(device, record);
    return VESK_SUCCESS;
}

VeskResult mapBuffer(VeskDevice* object, VeskHandle handle, void** data) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    BufferRecord* record = device.buffers.lookup(handle);
    if (record == nullptr || data == nullptr) return VESK_ERROR_INVALID_HANDLE;
    void* mapped = nullptr;
    if (const int32_t result = device.memory.map(record->allocation, &mapped); result != 0) return result;
    ++record->mapCount;
    *data = mapped;
    return VESK_SUCCESS;
}

VeskResult unmapBuffer(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    BufferRecord* record = device.buffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // An unmap with no matching map succeeds and does nothing, which keeps the count from wrapping
    // below zero.
    if (record->mapCount == 0) return VESK_SUCCESS;
    device.memory.unmap(record->allocation);
    --record->mapCount;
    return VESK_SUCCESS;
}

// The range test subtracts instead of adding, so it cannot wrap: with size 100 and offset 90, a
// length of 20 exceeds the remaining 10 and is refused, while offset 100 with length 0 passes.
VeskResult writeBuffer(VeskDevice* object, VeskHandle handle, uint64_t offset, const void* source, uint64_t length) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    BufferRecord* record = device.buffers.lookup(handle);
    // Bytes beyond the buffer would land in its neighbour's memory.
    if (record == nullptr || offset > record->size || length > record->size - offset ||
        (length != 0 && source == nullptr))
        return VESK_ERROR_INVALID_HANDLE;
    // This mapping is given back below and never enters mapCount, which counts only the caller's
    // own mappings.
    void* mapped = nullptr;
    if (const int32_t result = device.memory.map(record->allocation, &mapped); result != 0) return result;
    std::memcpy(static_cast<uint8_t*>(mapped) + offset, source, length);
    device.memory.unmap(record->allocation);
    return VESK_SUCCESS;
}

}  // namespace vesk::vulkan

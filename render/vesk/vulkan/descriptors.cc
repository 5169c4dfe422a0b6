/*
 * Keeps descriptors in mapped Vulkan descriptor buffers, called heaps, and hands out ranges of
 * them as descriptor sets. Creating a heap sizes and maps the buffer and gives it an
 * OffsetAllocator that counts in units of the device's offset alignment. An ordinary set owns a
 * range of units, and updates write descriptor bytes straight into the mapping; a push set owns no
 * range and only remembers its writes in an array. To use an ordinary set, a command buffer first
 * binds the heap, then points a set index at the set's byte offset in it.
 */
#include "render/vesk/vulkan/descriptors.h"

#include <algorithm>
#include <new>

#include "render/vesk/vulkan/buffers.h"

namespace vesk::vulkan {

namespace {

// Heap sizing, descriptor writes and set binding must all use this same unit, since offsetUnits
// means nothing without it. Multiples of it are valid set offsets for Vulkan. The floor of 1 keeps
// the divisions in createDescriptorHeap from dividing by zero.
uint64_t descriptorUnit(const Device& device) {
    return std::max<uint64_t>(device.descriptorBufferProperties.descriptorBufferOffsetAlignment, 1);
}

// Also cleans up a heap whose allocator could not be made: deleting a null units pointer does
// nothing. The memory is unmapped before the buffer and its allocation go.
void destroyHeap(Device& device, const DescriptorHeapRecord& record) {
    delete record.units;
    device.memory.unmap(record.allocation);
    destroyMadeBuffer(device, {record.buffer, record.allocation, record.address});
}

// The index of a binding number in a layout's sorted bindings, or -1 when the layout lacks it.
int bindingIndex(const DescriptorSetLayoutRecord& layout, uint32_t binding) {
    const DescriptorBindingRecord* begin = layout.bindings;
    const DescriptorBindingRecord* end = begin + layout.bindingCount;
    // The search needs bindings in ascending order and stops at the first number not below the
    // wanted one, so the match still has to be tested. With bindings 0, 2 and 5, asking for 3
    // lands on 5 and gives -1.
    const DescriptorBindingRecord* found = std::lower_bound(
        begin, end, binding, [](const DescriptorBindingRecord& b, uint32_t n) { return b.binding < n; });
    return found != end && found->binding == binding ? static_cast<int>(found - layout.bindings) : -1;
}

// Whether a write's object is live and of its binding's kind, and a buffer range lies inside its
// buffer (outside push sets, by the rule pushes answer to); Vulkan is never handed a descriptor of a
// dead or wrong object.
bool validWrite(Device& device, VkDescriptorType type, const VeskDescriptorWrite& write, bool push) {
    switch (type) {
        case VK_DESCRIPTOR_TYPE_SAMPLER:
            return device.samplers.lookup(write.object) != nullptr;
        case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
        case VK_DESCRIPTOR_TYPE_STORAGE_IMAGE:
            return device.textureViews.lookup(write.object) != nullptr;
        case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER:
        case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER: {
            // A push set's write is checked in full where it is pushed, moved by its offset.
            if (push) {
                const BufferRecord* buffer = device.buffers.lookup(write.object);
                const uint64_t range = writeRange(type, write);
                // Testing the offset first keeps the subtraction from wrapping. For a 256-byte
                // buffer, offset 192 leaves room for a range of up to 64, while offset 300 is
                // refused before 256 - 300 is computed.
                return buffer != nullptr && range != 0 && write.offset <= buffer->size &&
                       range <= buffer->size - write.offset;
            }
            // Only the verdict matters here; the filled info is dropped. An ordinary set has no
            // dynamic offset, hence the 0.
            VkDescriptorBufferInfo info;
            return bufferDescriptorRange(device, type, write, 0, &info);
        }
        case VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR: {
            // Shaders trace rays into top levels only.
            const AccelerationStructureRecord* structure = device.structures.lookup(write.object);
            return structure != nullptr && structure->type == VESK_ACCELERATION_STRUCTURE_TOP_LEVEL;
        }
        // Refusing other types here is what lets the default branch of fetchDescriptor assume a
        // uniform or storage buffer.
        default:
            return false;
    }
}

// Writes one descriptor's bytes to destination. The lookups are dereferenced without a null test,
// so the write must have passed validWrite first, as updateDescriptorSet ensures.
void fetchDescriptor(Device& device, VkDescriptorType type, const VeskDescriptorWrite& write, void* destination) {
    const VkPhysicalDeviceDescriptorBufferPropertiesEXT& sizes = device.descriptorBufferProperties;
    auto info = vkStruct<VkDescriptorGetInfoEXT>(VK_STRUCTURE_TYPE_DESCRIPTOR_GET_INFO_EXT);
    info.type = type;
    // Both image and address are declared outside the switch because info only points at them, and
    // they must live until vkGetDescriptorEXT reads them.
    VkDescriptorImageInfo image{};
    auto address = vkStruct<VkDescriptorAddressInfoEXT>(VK_STRUCTURE_TYPE_DESCRIPTOR_ADDRESS_INFO_EXT);
    size_t size = 0;
    switch (type) {
        case VK_DESCRIPTOR_TYPE_SAMPLER:
            info.data.pSampler = device.samplers.lookup(write.object);
            size = sizes.samplerDescriptorSize;
            break;
        case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
        case VK_DESCRIPTOR_TYPE_STORAGE_IMAGE: {
            const bool sampled = type == VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
            image.imageView = device.textureViews.lookup(write.object)->view;
            // The layout is baked into the descriptor, so the image must be in it when a shader
            // reads: sampled images in the read-only layout, storage images in the general one.
            image.imageLayout = sampled ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_GENERAL;
            if (sampled)
                info.data.pSampledImage = &image;
            else
                info.data.pStorageImage = &image;
            size = sampled ? sizes.sampledImageDescriptorSize : sizes.storageImageDescriptorSize;
            break;
        }
        case VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR:
            info.data.accelerationStructure = device.structures.lookup(write.object)->address;
            size = sizes.accelerationStructureDescriptorSize;
            break;
        default: {
            const bool uniform = type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
            address.address = device.buffers.lookup(write.object)->address + write.offset;
            address.range = writeRange(type, write);
            if (uniform)
                info.data.pUniformBuffer = &address;
            else
                info.data.pStorageBuffer = &address;
            // Descriptor sizes differ by type and device, and Vulkan expects the exact size for
            // the type asked for.
            size = uniform ? sizes.uniformBufferDescriptorSize : sizes.storageBufferDescriptorSize;
        }
    }
    device.vk.vkGetDescriptorEXT(device.device, &info, size, destination);
}

}  // namespace

// A storage range is the product of two numbers, widened before multiplying so that it cannot
// overflow 32 bits: range {16, 100} gives 1600 bytes. For other types the first number is already
// the byte count and the second is ignored.
uint64_t writeRange(VkDescriptorType type, const VeskDescriptorWrite& write) {
    if (type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER) return uint64_t{write.range[0]} * write.range[1];
    return write.range[0];
}

// Checks a uniform or storage write against the buffer's usage, the device's alignment and range
// limits and the buffer's end. On success it fills info; on failure info is left untouched.
bool bufferDescriptorRange(Device& device, VkDescriptorType type, const VeskDescriptorWrite& write,
                           uint32_t dynamicOffset, VkDescriptorBufferInfo* info) {
    const BufferRecord* buffer = device.buffers.lookup(write.object);
    const bool uniform = type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    if (buffer == nullptr || !(buffer->usage & (uniform ? VESK_BUFFER_USAGE_UNIFORM : VESK_BUFFER_USAGE_STORAGE)))
        return false;
    const uint64_t offset = write.offset + dynamicOffset;
    const uint64_t range = writeRange(type, write);
    const uint64_t alignment =
        uniform ? device.minUniformBufferOffsetAlignment : device.minStorageBufferOffsetAlignment;
    const uint64_t longest = uniform ? device.maxUniformBufferRange : device.maxStorageBufferRange;
    // The first test catches a 64-bit wrap of the summed offset. The offset is compared with the
    // buffer size before being subtracted from it, so the last test cannot wrap either.
    if (offset < write.offset || offset % alignment != 0 || range == 0 || range > longest || offset > buffer->size ||
        range > buffer->size - offset)
        return false;
    *info = {buffer->buffer, offset, range};
    return true;
}

VeskResult createDescriptorHeap(VeskDevice* object, const VeskDescriptorHeapDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (desc == nullptr || out == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const uint64_t unit = descriptorUnit(device);
    // Each slot is the largest descriptor rounded up to whole units, so any kind fits in it. With
    // a unit of 64 and a largest size of 100 a slot is 128 bytes; 10 resources and 2 samplers then
    // make 12 slots, 1536 bytes or 24 units.
    const uint64_t slot = (device.largestDescriptorSize + unit - 1) / unit * unit;
    const uint64_t slots = uint64_t{desc->resourceCount} + desc->samplerCount;
    const uint64_t size = slots * slot;
    // The range allocator counts units in 32 bits.
    if (slots == 0 || size / unit > UINT32_MAX) return VESK_ERROR_INVALID_HANDLE;
    // The device address is needed because heaps are bound by address. The two descriptor flags
    // follow the counts, and the result is kept in the record, as binding the heap must state the
    // usage again.
    VkBufferUsageFlags usage = VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
    if (desc->resourceCount > 0) usage |= VK_BUFFER_USAGE_RESOURCE_DESCRIPTOR_BUFFER_BIT_EXT;
    if (desc->samplerCount > 0) usage |= VK_BUFFER_USAGE_SAMPLER_DESCRIPTOR_BUFFER_BIT_EXT;
    BufferObjects made{};
    void* mapped = nullptr;
    // The mapping is kept until destroyHeap, because updateDescriptorSet writes through it.
    if (const VeskResult result = makeMappedBuffer(device, size, usage, &made, &mapped); result != VESK_SUCCESS)
        return result;
    auto* units = new (std::nothrow) OffsetAllocator;
    const DescriptorHeapRecord record{made.buffer, usage,           static_cast<uint8_t*>(mapped),
                                      units,       made.allocation, made.address};
    // The record is built before this test so that destroyHeap can release the buffer and mapping
    // already made.
    if (units == nullptr) {
        destroyHeap(device, record);
        return VESK_ERROR_OUT_OF_MEMORY;
    }
    const auto count = static_cast<uint32_t>(size / unit);
    units->init(count, count);
    return keepRecord(device.heaps, record, out, [&] { destroyHeap(device, record); });
}

VeskResult destroyDescriptorHeap(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.heaps, handle,
                         [&device](const DescriptorHeapRecord& record) { destroyHeap(device, record); });
}

// Makes a set and applies its initial writes. The heap handle must be live even for a push set,
// which takes no units from it.
VeskResult allocateDescriptorSet(VeskDevice* object, const VeskDescriptorSetDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (desc == nullptr || out == nullptr || (desc->writeCount > 0 && desc->writes == nullptr))
        return VESK_ERROR_INVALID_HANDLE;
    const DescriptorSetLayoutRecord* layout = device.setLayouts.lookup(desc->layout);
    DescriptorHeapRecord* heap = device.heaps.lookup(desc->heap);
    if (layout == nullptr || heap == nullptr) return VESK_ERROR_INVALID_HANDLE;
    DescriptorSetRecord record{desc->layout, desc->heap, 0, OffsetAllocator::kNone, nullptr};
    if (layout->flags & VESK_DESCRIPTOR_SET_LAYOUT_PUSH) {
        // A non-null pushWrites is what marks a set as a push set everywhere else. There is one
        // zeroed entry per binding, in the layout's sorted order, and the extra one keeps the
        // array from being empty for a layout without bindings.
        record.pushWrites = new (std::nothrow) VeskDescriptorWrite[layout->bindingCount + 1]();
        if (record.pushWrites == nullptr) return VESK_ERROR_OUT_OF_MEMORY;
    } else {
        OffsetAllocator::Allocation range;
        // A layout of size zero still takes one unit, so the allocator is never asked for an empty
        // range.
        if (heap->units->allocate(std::max(layout->sizeUnits, 1u), &range) != 0) return VESK_ERROR_OUT_OF_MEMORY;
        record.offsetUnits = range.offset;
        record.node = range.node;
    }
    // Covers both kinds of set: deleting a null array does nothing, and a push set's node stays
    // kNone.
    const auto undo = [&] {
        delete[] record.pushWrites;
        if (record.node != OffsetAllocator::kNone) heap->units->free(record.node);
    };
    // The handle stays local until the initial writes have succeeded, so a refused write frees the
    // set and leaves the caller's out value unchanged.
    VeskHandle handle = 0;
    if (const VeskResult result = keepRecord(device.descriptorSets, record, &handle, undo); result != VESK_SUCCESS)
        return result;
    if (desc->writeCount > 0)
        if (const VeskResult result = updateDescriptorSet(object, handle, desc->writeCount, desc->writes);
            result != VESK_SUCCESS) {
            freeDescriptorSet(object, handle);
            return result;
        }
    *out = handle;
    return VESK_SUCCESS;
}

VeskResult freeDescriptorSet(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.descriptorSets, handle, [&device](const DescriptorSetRecord& record) {
        delete[] record.pushWrites;
        // The heap may have been destroyed before its sets. Its allocator went with it, so there
        // is then no range to give back.
        if (DescriptorHeapRecord* heap = device.heaps.lookup(record.heap);
            heap != nullptr && record.node != OffsetAllocator::kNone)
            heap->units->free(record.node);
    });
}

// Changes take effect at once and are not recorded in a command buffer, so an ordinary set must
// not be updated while submitted work may still read it. When a binding appears twice, the later
// write wins.
VeskResult updateDescriptorSet(VeskDevice* object, VeskHandle handle, uint32_t writeCount,
                               const VeskDescriptorWrite* writes) {
    Device& device = *static_cast<Device*>(object);
    const DescriptorSetRecord* set = device.descriptorSets.lookup(handle);
    if (set == nullptr || (writeCount > 0 && writes == nullptr)) return VESK_ERROR_INVALID_HANDLE;
    const DescriptorSetLayoutRecord* layout = device.setLayouts.lookup(set->layout);
    const DescriptorHeapRecord* heap = device.heaps.lookup(set->heap);
    if (layout == nullptr || heap == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // Every write is checked before any is applied, so a refused update changes nothing.
    for (uint32_t i = 0; i < writeCount; ++i) {
        const int index = bindingIndex(*layout, writes[i].binding);
        if (index >= 0 && !validWrite(device, layout->bindings[index].type, writes[i], set->pushWrites != nullptr))
            return VESK_ERROR_INVALID_HANDLE;
    }
    const uint64_t unit = descriptorUnit(device);
    for (uint32_t i = 0; i < writeCount; ++i) {
        const int index = bindingIndex(*layout, writes[i].binding);
        // A binding number the layout lacks is skipped, not refused, so the update can succeed
        // without having stored every write.
        if (index < 0) continue;
        // A push set copies the write itself, object handle included; an ordinary set turns it
        // into bytes at the set's start plus the binding's offset. With offsetUnits 3, a unit of
        // 64 and a binding offset of 32, those bytes begin at 224 in the heap.
        if (set->pushWrites != nullptr)
            set->pushWrites[index] = writes[i];
        else
            fetchDescriptor(device, layout->bindings[index].type, writes[i],
                            heap->mapped + set->offsetUnits * unit + layout->offsets[index]);
    }
    return VESK_SUCCESS;
}

VeskResult cmdSetDescriptorHeap(VeskDevice* object, VeskHandle handle, VeskHandle heapHandle) {
    Device& device = *static_cast<Device*>(object);
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    const DescriptorHeapRecord* heap = device.heaps.lookup(heapHandle);
    if (record == nullptr || heap == nullptr) return VESK_ERROR_INVALID_HANDLE;
    auto binding = vkStruct<VkDescriptorBufferBindingInfoEXT>(VK_STRUCTURE_TYPE_DESCRIPTOR_BUFFER_BINDING_INFO_EXT);
    binding.address = heap->address;
    binding.usage = heap->usage;
    // Exactly one descriptor buffer is bound, so it gets index 0, the index setDescriptorSet
    // relies on.
    device.vk.vkCmdBindDescriptorBuffersEXT(record->buffer, 1, &binding);
    return VESK_SUCCESS;
}

// Shared by the graphics and compute entry points, which differ only in bind point. Push sets are
// refused, having no place in a heap. The command buffer's record must already name a live
// pipeline layout.
VeskResult setDescriptorSet(Device& device, VeskHandle handle, VkPipelineBindPoint bindPoint, uint32_t index,
                            VeskHandle setHandle) {
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    const DescriptorSetRecord* set = device.descriptorSets.lookup(setHandle);
    if (record == nullptr || set == nullptr || set->pushWrites != nullptr) return VESK_ERROR_INVALID_HANDLE;
    const PipelineLayoutRecord* layout = device.pipelineLayouts.lookup(record->pipelineLayout);
    if (layout == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const uint32_t bufferIndex = 0;
    // Counted from the start of the bound heap, so the heap the set was allocated from must be the
    // one bound. A set at unit 3 with a unit of 64 gives 192.
    const VkDeviceSize offset = set->offsetUnits * descriptorUnit(device);
    device.vk.vkCmdSetDescriptorBufferOffsetsEXT(record->buffer, bindPoint, layout->layout, index, 1, &bufferIndex,
                                                 &offset);
    return VESK_SUCCESS;
}

VeskResult cmdGraphicsSetDescriptorSet(VeskDevice* device, VeskHandle commandBuffer, uint32_t index, VeskHandle set) {
    return setDescriptorSet(*static_cast<Device*>(device), commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS, index, set);
}

VeskResult cmdComputeSetDescriptorSet(VeskDevice* device, VeskHandle commandBuffer, uint32_t index, VeskHandle set) {
    return setDescriptorSet(*static_cast<Device*>(device), commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE, index, set);
}

// Frees only the push arrays; the unit ranges of ordinary sets disappear with their heaps. No heap
// is touched here, so this can run before or after destroyDescriptorHeapObjects.
void destroyDescriptorSetObjects(Device& device) {
    device.descriptorSets.forEach([](DescriptorSetRecord& record) { delete[] record.pushWrites; });
}

// Unmaps and destroys the buffers that sets live in, so no submitted work may still be using them.
void destroyDescriptorHeapObjects(Device& device) {
    device.heaps.forEach([&device](DescriptorHeapRecord& record) { destroyHeap(device, record); });
}

}  // namespace vesk::vulkan

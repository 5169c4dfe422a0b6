/*
 * Keeps shader binding tables: a mapped, device-addressable buffer with the shader group handles
 * of one ray-tracing pipeline, split into ray generation, miss and hit regions. Creation only ties
 * a record to its pipeline. An update checks the chosen groups, replaces the buffer when it is too
 * small, then copies the handles in and stores each region's address and count. The record owns
 * its buffer, and both destruction paths give it back through the same helper.
 */
#include "render/vesk/vulkan/shader_binding_tables.h"

#include <algorithm>
#include <cstring>

#include "render/vesk/vulkan/buffers.h"

namespace vesk::vulkan {

namespace {

// Integer division drops the remainder, so any positive alignment works, not only powers of two:
// 70 at alignment 64 gives 133 / 64 * 64 = 128. An alignment of 0 would divide by zero, which is
// why callers clamp theirs to 1.
uint64_t roundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

uint64_t baseAlignment(const Device& device) {
    return std::max<uint64_t>(device.rayTracingProperties.shaderGroupBaseAlignment, 1);
}

void destroyTableBuffer(Device& device, const ShaderBindingTableRecord& record) {
    // A table that was created but never filled has no buffer.
    if (record.buffer == VK_NULL_HANDLE) return;
    device.memory.unmap(record.allocation);
    destroyMadeBuffer(device, {record.buffer, record.allocation, 0});
}

// A mapped upload buffer whose first aligned address has room for the bytes asked for. The memory
// allocator aligns only as the buffer requires, so the table starts at the next base alignment.
VeskResult makeTableBuffer(Device& device, uint64_t bytes, ShaderBindingTableRecord* record) {
    // The address can lie up to base - 1 bytes short of an aligned one, hence the extra bytes
    // asked for. At address 100 with base 64 the table starts at 128, so skip is 28.
    const uint64_t base = baseAlignment(device);
    BufferObjects made{};
    void* mapped = nullptr;
    if (const VeskResult result = makeMappedBuffer(
            device, bytes + base - 1,
            VK_BUFFER_USAGE_SHADER_BINDING_TABLE_BIT_KHR | VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT, &made, &mapped);
        result != VESK_SUCCESS)
        return result;
    const uint64_t skip = roundUp(made.address, base) - made.address;
    record->buffer = made.buffer;
    record->allocation = made.allocation;
    // Device address and mapped pointer move by the same skip, so one offset reaches the same byte
    // through either.
    record->address = made.address + skip;
    record->mapped = static_cast<uint8_t*>(mapped) + skip;
    // Leaves out the alignment slack, so a later update compares its total with bytes that can
    // really be used.
    record->capacity = bytes;
    return VESK_SUCCESS;
}

}  // namespace

uint64_t shaderRecordStride(const Device& device) {
    return roundUp(device.rayTracingProperties.shaderGroupHandleSize,
                   std::max<uint64_t>(device.rayTracingProperties.shaderGroupHandleAlignment, 1));
}

VeskResult createShaderBindingTable(VeskDevice* object, VeskHandle pipeline, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    if (out == nullptr || device.rayTracingPipelines.lookup(pipeline) == nullptr) return VESK_ERROR_INVALID_HANDLE;
    ShaderBindingTableRecord record{};
    record.pipeline = pipeline;
    // No Vulkan object exists yet, so there is nothing to undo; the first update that needs room
    // makes the buffer.
    return keepRecord(device.bindingTables, record, out, [] {});
}

// Refuses bad input before the first write, so a failed update leaves the old table whole. Writes
// go straight into mapped memory and growth destroys the old buffer at once, so the GPU must be
// done with the table.
VeskResult updateShaderBindingTable(VeskDevice* object, VeskHandle handle, const VeskShaderBindingTableDesc* desc) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    ShaderBindingTableRecord* table = device.bindingTables.lookup(handle);
    if (table == nullptr || desc == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // Looked up anew on each update, because the table stores only the pipeline's handle.
    const RayTracingPipelineRecord* pipeline = device.rayTracingPipelines.lookup(table->pipeline);
    if (pipeline == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // Each region names groups of its own kind, which follow each other in the pipeline's handles.
    const uint32_t counts[3] = {desc->rayGenerationCount, desc->missCount, desc->hitGroupCount};
    const uint32_t* indices[3] = {desc->rayGeneration, desc->miss, desc->hitGroups};
    const uint32_t available[3] = {pipeline->rayGenerationCount, pipeline->missCount, pipeline->hitGroupCount};
    // With 1 ray generation and 2 miss groups, hit group 0 is group 3 of the pipeline.
    const uint32_t first[3] = {0, pipeline->rayGenerationCount, pipeline->rayGenerationCount + pipeline->missCount};
    for (int region = 0; region < 3; ++region) {
        if (counts[region] > 0 && indices[region] == nullptr) return VESK_ERROR_INVALID_HANDLE;
        for (uint32_t i = 0; i < counts[region]; ++i)
            if (indices[region][i] >= available[region]) return VESK_ERROR_INVALID_HANDLE;
    }
    const uint64_t stride = shaderRecordStride(device);
    uint64_t regionBytes[3], total = 0;
    for (int region = 0; region < 3; ++region) {
        // Padding each region keeps the next one's start at the base alignment. With stride 32,
        // base 64 and counts 1, 2 and 3, the regions take 64, 64 and 128 bytes and start at 0, 64
        // and 128.
        regionBytes[region] = roundUp(counts[region] * stride, baseAlignment(device));
        total += regionBytes[region];
    }
    if (total > table->capacity) {
        // Built on a copy, so a failed allocation leaves the table and its buffer in use. Old
        // contents are not carried over, since the loop below writes every record again.
        ShaderBindingTableRecord grown = *table;
        if (const VeskResult result = makeTableBuffer(device, total, &grown); result != VESK_SUCCESS) return result;
        destroyTableBuffer(device, *table);
        *table = grown;
    }
    const uint32_t handleSize = device.rayTracingProperties.shaderGroupHandleSize;
    uint64_t offset = 0;
    for (int region = 0; region < 3; ++region) {
        for (uint32_t i = 0; i < counts[region]; ++i)
            std::memcpy(table->mapped + offset + i * stride,
                        pipeline->groupHandles + uint64_t{first[region] + indices[region][i]} * handleSize, handleSize);
        // An empty region gets address 0 rather than the start of its neighbour.
        table->regions[region] = counts[region] > 0 ? table->address + offset : 0;
        table->counts[region] = counts[region];
        offset += regionBytes[region];
    }
    return VESK_SUCCESS;
}

VeskResult destroyShaderBindingTable(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.bindingTables, handle,
                         [&device](const ShaderBindingTableRecord& record) { destroyTableBuffer(device, record); });
}

void destroyShaderBindingTableObjects(Device& device) {
    device.bindingTables.forEach(
        [&device](const ShaderBindingTableRecord& record) { destroyTableBuffer(device, record); });
}

}  // namespace vesk::vulkan

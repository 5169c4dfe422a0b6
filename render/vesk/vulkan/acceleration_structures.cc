/*
 * Checks acceleration-structure requests, turns them into Vulkan's own structures, and creates,
 * fills, builds, copies and destroys the objects. The size query and the recorded build share
 * describeBuild and buildSizes, so both validate and measure a description alike, but only the
 * build resolves buffer addresses. Callers query sizes, create a structure of at least that size,
 * then record builds between the begin and end of a pass. Each structure's record remembers
 * whether it was built, with which flags and in which shape, and later updates and copies are
 * checked against that memory. Recorded builds and copies end with a barrier, so work recorded
 * after them may use the result.
 */
#include "render/vesk/vulkan/acceleration_structures.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "render/vesk/vulkan/buffers.h"
#include "render/vesk/vulkan/commands.h"

namespace vesk::vulkan {

namespace {

// The pass kind handed to beginPass when an acceleration-structure pass opens.
constexpr uint32_t kPassStructures = 5;
// All five build flags together: 1 + 2 + 4 + 8 + 16 = 31. A description with a higher bit set is
// refused.
constexpr uint32_t kKnownBuildFlags = 31;
// Both geometry flags together: 1 + 2.
constexpr uint32_t kKnownGeometryFlags = 3;
// These two preferences exclude each other, so describeBuild refuses flags that hold both, such as
// 12.
constexpr uint32_t kPreferFastTrace = 4, kPreferFastBuild = 8;
constexpr uint64_t kInstanceBytes = sizeof(VkAccelerationStructureInstanceKHR);
constexpr uint64_t kBoxBytes = sizeof(VkAabbPositionsKHR);
// Byte ranges are computed from the Vulkan record's size while callers count in their own records,
// so the two must stay equal. A change to either layout stops the build here.
static_assert(kInstanceBytes == sizeof(VeskAccelerationStructureInstance));

// The vertex formats triangles may use: those every device with acceleration structures reads.
struct TriangleFormat {
    // The caller's number for the format, matched by triangleFormat.
    uint32_t vesk;
    VkFormat vulkan;
    // Size of one component. The vertex stride and the vertex buffer offset must both be multiples
    // of it.
    uint32_t componentBytes;
    // Bytes read for one vertex, which may be less than the stride. The range check needs it for
    // the last vertex, where no full stride has to follow.
    uint32_t vertexBytes;
};
constexpr TriangleFormat triangleFormats[] = {
    {10, VK_FORMAT_R16G16_SNORM, 2, 4},       {13, VK_FORMAT_R16G16_SFLOAT, 2, 4},
    {15, VK_FORMAT_R16G16B16A16_SNORM, 2, 8}, {18, VK_FORMAT_R16G16B16A16_SFLOAT, 2, 8},
    {24, VK_FORMAT_R32G32_SFLOAT, 4, 8},      {27, VK_FORMAT_R32G32B32_SFLOAT, 4, 12},
};

// A linear search over six entries. A number that is not listed gives null, which
// translateGeometry treats as a refused geometry.
const TriangleFormat* triangleFormat(uint32_t format) {
    for (const TriangleFormat& entry : triangleFormats)
        if (entry.vesk == format) return &entry;
    return nullptr;
}

// Whether [offset, offset + bytes) lies inside a buffer of the given size.
bool inside(uint64_t offset, uint64_t bytes, uint64_t size) { return offset <= size && bytes <= size - offset; }

// The address of a live buffer with acceleration-structure input usage whose range holds the
// bytes read, at an offset aligned as given; 0 when it is not such a buffer.
VkDeviceAddress inputAddress(Device& device, VeskHandle handle, uint64_t offset, uint64_t bytes, uint64_t alignment) {
    const BufferRecord* buffer = device.buffers.lookup(handle);
    // The order matters: the null test guards the reads after it. The range test subtracts the
    // offset from the size instead of adding offset and bytes, so an offset near the top of 64
    // bits cannot wrap around and pass.
    if (buffer == nullptr || !(buffer->usage & VESK_BUFFER_USAGE_ACCELERATION_STRUCTURE_INPUT) ||
        offset % alignment != 0 || !inside(offset, bytes, buffer->size))
        return 0;
    // The offset is already part of this address, which is why the build ranges recorded later use
    // zero offsets.
    return buffer->address + offset;
}

// A geometry's Vulkan record; the buffers are looked up only for a build, not for the size query.
bool translateGeometry(Device& device, const VeskAccelerationStructureGeometry& given, bool build,
                       VkAccelerationStructureGeometryKHR* out) {
    // Unknown types and flag bits are refused before anything is written to the output.
    if (given.type > VESK_GEOMETRY_BOXES || (given.flags & ~kKnownGeometryFlags)) return false;
    *out = vkStruct<VkAccelerationStructureGeometryKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR);
    // The flag values equal Vulkan's geometry bits (1 opaque, 2 no duplicate any-hit), so they
    // pass through without a mapping. A new flag with a different value would need one.
    out->flags = given.flags;
    if (given.type == VESK_GEOMETRY_BOXES) {
        // Vulkan requires a box stride that is a multiple of 8, and the size query checks it too,
        // so a bad stride shows up before any structure is created.
        if (given.vertexStride % 8 != 0) return false;
        out->geometryType = VK_GEOMETRY_TYPE_AABBS_KHR;
        auto& boxes = out->geometry.aabbs;
        boxes = vkStruct<VkAccelerationStructureGeometryAabbsDataKHR>(
            VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_AABBS_DATA_KHR);
        boxes.stride = given.vertexStride;
        // Without boxes there is nothing to read, so the buffer may be absent. This return also
        // keeps primitiveCount - 1 below from wrapping at zero.
        if (!build || given.primitiveCount == 0) return true;
        // The last box needs only its own 24 bytes, not a whole stride: 10 boxes at stride 32 read
        // 9 * 32 + 24 = 312 bytes, so a buffer of 312 is enough. The widening to 64 bits comes
        // before the product, which could overflow 32.
        const uint64_t bytes = uint64_t{given.primitiveCount - 1} * given.vertexStride + kBoxBytes;
        boxes.data.deviceAddress = inputAddress(device, given.vertexBuffer, given.vertexOffset, bytes, 8);
        return boxes.data.deviceAddress != 0;
    }
    const TriangleFormat* format = triangleFormat(given.vertexFormat);
    const bool indexed = given.indexType != 0;
    // Unindexed triangles take three vertices each, so 2 triangles need a vertexCount of at least
    // 6. The product is made in 64 bits because 1431655766 * 3 would wrap to 2 in 32 bits and
    // pass. A vertexCount of 0 is refused even with no triangles, since vertexCount - 1 is used
    // below.
    if (format == nullptr || given.vertexStride % format->componentBytes != 0 || given.vertexCount == 0 ||
        given.indexType > 2 || (!indexed && uint64_t{given.primitiveCount} * 3 > given.vertexCount))
        return false;
    out->geometryType = VK_GEOMETRY_TYPE_TRIANGLES_KHR;
    auto& triangles = out->geometry.triangles;
    triangles = vkStruct<VkAccelerationStructureGeometryTrianglesDataKHR>(
        VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_TRIANGLES_DATA_KHR);
    triangles.vertexFormat = format->vulkan;
    triangles.vertexStride = given.vertexStride;
    // The highest vertex number, not a count: 100 vertices give 99. Indices in an index buffer
    // must not go above it.
    triangles.maxVertex = given.vertexCount - 1;
    triangles.indexType =
        !indexed ? VK_INDEX_TYPE_NONE_KHR : (given.indexType == 1 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    // The size query stops here with the addresses unset. It still needs the format, the index
    // type and the highest vertex, all filled in above.
    if (!build) return true;
    // As with boxes, the last vertex counts only for its own bytes: 100 vertices of three floats
    // at stride 32 read 99 * 32 + 12 = 3180 bytes.
    const uint64_t vertexBytes = uint64_t{given.vertexCount - 1} * given.vertexStride + format->vertexBytes;
    triangles.vertexData.deviceAddress =
        inputAddress(device, given.vertexBuffer, given.vertexOffset, vertexBytes, format->componentBytes);
    if (triangles.vertexData.deviceAddress == 0) return false;
    if (!indexed) return true;
    // Also the alignment the index offset must have. Four triangles with 16-bit indices read 4 * 3
    // * 2 = 24 bytes from an even offset.
    const uint64_t indexBytes = given.indexType == 1 ? 2 : 4;
    triangles.indexData.deviceAddress = inputAddress(device, given.indexBuffer, given.indexOffset,
                                                     uint64_t{given.primitiveCount} * 3 * indexBytes, indexBytes);
    return triangles.indexData.deviceAddress != 0;
}

// The Vulkan build description with its geometries and primitive counts.
struct BuildInput {
    // Owns the array that info.pGeometries points into. Copying a BuildInput would leave the
    // copy's info pointing at the first object's array, so it is filled in place and passed by
    // reference.
    std::vector<VkAccelerationStructureGeometryKHR> geometries;
    // One entry for each geometry, in the same order. Vulkan reads it in parallel with the
    // geometries.
    std::vector<uint32_t> primitiveCounts;
    VkAccelerationStructureBuildGeometryInfoKHR info;

    // What an update must keep of the build it starts from: geometry kinds, flags, vertex formats,
    // vertex and index counts and types, and primitive counts, folded into one FNV-1a digest.
    uint64_t shape() const {
        // The digest starts from FNV-1a's 64-bit offset basis, and each folded value goes in as
        // eight bytes, lowest first, so values of different widths are treated alike.
        uint64_t digest = 14695981039346656037ull;
        const auto fold = [&](uint64_t value) {
            for (int byte = 0; byte < 8; ++byte) digest = (digest ^ (value >> (8 * byte) & 0xFF)) * 1099511628211ull;
        };
        // The count goes in first, then the geometries in order, so swapping two different
        // geometries changes the digest as well. Buffer addresses and strides are left out: an
        // update may read moved vertices from another buffer.
        fold(geometries.size());
        for (size_t i = 0; i < geometries.size(); ++i) {
            const VkAccelerationStructureGeometryKHR& geometry = geometries[i];
            fold(geometry.geometryType);
            fold(geometry.flags);
            fold(primitiveCounts[i]);
            // Boxes and instances have no format or index data. Reading the triangle member for
            // them would read a union member that was not set.
            if (geometry.geometryType != VK_GEOMETRY_TYPE_TRIANGLES_KHR) continue;
            fold(geometry.geometry.triangles.vertexFormat);
            fold(geometry.geometry.triangles.maxVertex);
            fold(geometry.geometry.triangles.indexType);
        }
        return digest;
    }
};

// Fills the build input from a description; false when a number is outside its table, or, for a
// build, when a buffer it reads is not live, lacks input usage or is too small.
bool describeBuild(Device& device, const VeskAccelerationStructureBuildDesc& desc, bool build, BuildInput* out) {
    // These checks run for the size query and the build alike. A refusal may leave the output
    // partly filled, so callers must drop it when this returns false.
    if (desc.type > VESK_ACCELERATION_STRUCTURE_TOP_LEVEL || desc.mode > VESK_BUILD_MODE_UPDATE ||
        (desc.flags & ~kKnownBuildFlags) || ((desc.flags & kPreferFastTrace) && (desc.flags & kPreferFastBuild)))
        return false;
    if (desc.type == VESK_ACCELERATION_STRUCTURE_BOTTOM_LEVEL) {
        if (desc.geometryCount == 0 || desc.geometries == nullptr) return false;
        // Sized once before the loop, so each geometry is translated directly into its final
        // place.
        out->geometries.resize(desc.geometryCount);
        for (uint32_t i = 0; i < desc.geometryCount; ++i) {
            if (!translateGeometry(device, desc.geometries[i], build, &out->geometries[i])) return false;
            out->primitiveCounts.push_back(desc.geometries[i].primitiveCount);
        }
    } else {
        // A top level always has exactly one geometry, of the instances kind, whose primitive
        // count is the number of instances.
        auto geometry =
            vkStruct<VkAccelerationStructureGeometryKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR);
        geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
        geometry.geometry.instances = vkStruct<VkAccelerationStructureGeometryInstancesDataKHR>(
            VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR);
        // An empty top level is allowed and needs no instance buffer. Otherwise the records must
        // start at a multiple of 16: 100 instances read 6400 bytes.
        if (build && desc.instanceCount > 0) {
            geometry.geometry.instances.data.deviceAddress =
                inputAddress(device, desc.instanceBuffer, desc.instanceOffset, desc.instanceCount * kInstanceBytes, 16);
            if (geometry.geometry.instances.data.deviceAddress == 0) return false;
        }
        out->geometries.push_back(geometry);
        out->primitiveCounts.push_back(desc.instanceCount);
    }
    out->info = vkStruct<VkAccelerationStructureBuildGeometryInfoKHR>(
        VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR);
    out->info.type = desc.type == VESK_ACCELERATION_STRUCTURE_TOP_LEVEL
                         ? VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR
                         : VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    // Build flags also share Vulkan's bit values, so the range check above is all the translation
    // they need.
    out->info.flags = desc.flags;
    out->info.mode = desc.mode == VESK_BUILD_MODE_UPDATE ? VK_BUILD_ACCELERATION_STRUCTURE_MODE_UPDATE_KHR
                                                         : VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
    out->info.geometryCount = static_cast<uint32_t>(out->geometries.size());
    // Set only after the vector has its final size, because growing it afterwards could move the
    // array and leave this pointer dangling.
    out->info.pGeometries = out->geometries.data();
    return true;
}

// The primitive counts serve as the upper limits Vulkan sizes for. The source, destination and
// scratch addresses need not be set yet, which lets a build call this before it fills them in.
VkAccelerationStructureBuildSizesInfoKHR buildSizes(Device& device, const BuildInput& input) {
    auto sizes = vkStruct<VkAccelerationStructureBuildSizesInfoKHR>(
        VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR);
    device.vk.vkGetAccelerationStructureBuildSizesKHR(device.device, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR,
                                                      &input.info, input.primitiveCounts.data(), &sizes);
    return sizes;
}

uint64_t scratchAlignment(Device& device) {
    auto structures = vkStruct<VkPhysicalDeviceAccelerationStructurePropertiesKHR>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_PROPERTIES_KHR);
    auto properties =
        vkStruct<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, &structures);
    vkGetPhysicalDeviceProperties2(device.physical, &properties);
    // At least 1, because scratchAddress divides by this value and a reported 0 would make that a
    // division by zero.
    return std::max<uint64_t>(structures.minAccelerationStructureScratchOffsetAlignment, 1);
}

// The scratch address of a build: a live storage buffer whose aligned range holds the scratch
// bytes; 0 when it is not one.
VkDeviceAddress scratchAddress(Device& device, VeskHandle handle, uint64_t offset, uint64_t bytes) {
    const BufferRecord* buffer = device.buffers.lookup(handle);
    if (buffer == nullptr || !(buffer->usage & VESK_BUFFER_USAGE_STORAGE) || !inside(offset, bytes, buffer->size))
        return 0;
    const VkDeviceAddress address = buffer->address + offset;
    // The alignment applies to the final device address, not to the offset: an offset of 0 also
    // fails if the buffer itself starts at an unaligned address.
    return address % scratchAlignment(device) == 0 ? address : 0;
}

// What a build or copy wrote becomes readable by later builds, copies and ray-tracing shaders.
void structuresWritten(Device& device, VkCommandBuffer commands) {
    auto barrier = vkStruct<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
    barrier.srcAccessMask = VK_ACCESS_ACCELERATION_STRUCTURE_WRITE_BIT_KHR;
    // Write access is included so that a later build may overwrite the same structure or reuse the
    // same scratch memory, whose accesses Vulkan counts under these two masks.
    barrier.dstAccessMask =
        VK_ACCESS_ACCELERATION_STRUCTURE_READ_BIT_KHR | VK_ACCESS_ACCELERATION_STRUCTURE_WRITE_BIT_KHR;
    device.vk.vkCmdPipelineBarrier(
        commands, VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR,
        VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR | VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR, 0, 1,
        &barrier, 0, nullptr, 0, nullptr);
}

// The structure goes before the buffer, whose memory it occupies.
void destroyStructure(Device& device, const AccelerationStructureRecord& record) {
    device.vk.vkDestroyAccelerationStructureKHR(device.device, record.structure, nullptr);
    destroyMadeBuffer(device, {record.buffer, record.allocation, 0});
}

}  // namespace

// The results are written only on success. Handles in the description are not looked up, so sizes
// can be had before any buffer or structure exists.
VeskResult getAccelerationStructureBuildSizes(VeskDevice* object, const VeskAccelerationStructureBuildDesc* desc,
                                              VeskAccelerationStructureSizes* out) {
    Device& device = *static_cast<Device*>(object);
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    BuildInput input;
    if (desc == nullptr || out == nullptr || !describeBuild(device, *desc, false, &input))
        return VESK_ERROR_INVALID_HANDLE;
    const VkAccelerationStructureBuildSizesInfoKHR sizes = buildSizes(device, input);
    *out = {sizes.accelerationStructureSize, sizes.buildScratchSize, sizes.updateScratchSize};
    return VESK_SUCCESS;
}

VeskResult createAccelerationStructure(VeskDevice* object, const VeskAccelerationStructureDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    if (desc == nullptr || out == nullptr || desc->type > VESK_ACCELERATION_STRUCTURE_TOP_LEVEL || desc->size == 0)
        return VESK_ERROR_INVALID_HANDLE;
    BufferObjects made{};
    // The structure needs a buffer of its own to live in. If making it fails, that result is
    // passed on and there is nothing to undo.
    if (const VeskResult result = makeBuffer(
            device, desc->size,
            VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR | VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT, 0,
            kMemoryDeviceLocal, 0, kMemoryHostVisible, &made);
        result != VESK_SUCCESS)
        return result;
    auto info =
        vkStruct<VkAccelerationStructureCreateInfoKHR>(VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_CREATE_INFO_KHR);
    info.buffer = made.buffer;
    info.size = desc->size;
    info.type = desc->type == VESK_ACCELERATION_STRUCTURE_TOP_LEVEL ? VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR
                                                                    : VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
    VkAccelerationStructureKHR structure = VK_NULL_HANDLE;
    if (device.vk.vkCreateAccelerationStructureKHR(device.device, &info, nullptr, &structure) != VK_SUCCESS) {
        // The buffer is not yet in any record, so it has to be freed here or it would leak.
        destroyMadeBuffer(device, made);
        return VESK_ERROR_BACKEND;
    }
    auto addressInfo = vkStruct<VkAccelerationStructureDeviceAddressInfoKHR>(
        VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_DEVICE_ADDRESS_INFO_KHR);
    addressInfo.accelerationStructure = structure;
    AccelerationStructureRecord record{};
    record.buffer = made.buffer;
    record.allocation = made.allocation;
    record.structure = structure;
    // This address is what instance records store to refer to a bottom level.
    record.address = device.vk.vkGetAccelerationStructureDeviceAddressKHR(device.device, &addressInfo);
    record.type = desc->type;
    record.size = desc->size;
    // The record's built mark is not set here: only a recorded build or copy sets it. The callback
    // is the undo step, freeing the structure together with its buffer.
    return keepRecord(device.structures, record, out, [&] { destroyStructure(device, record); });
}

VeskResult destroyAccelerationStructure(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.structures, handle,
                         [&device](const AccelerationStructureRecord& record) { destroyStructure(device, record); });
}

VeskResult writeAccelerationStructureInstances(VeskDevice* object, VeskHandle handle, uint64_t offset, uint32_t count,
                                               const VeskAccelerationStructureInstance* instances) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    BufferRecord* buffer = device.buffers.lookup(handle);
    if (buffer == nullptr || (count > 0 && instances == nullptr) || offset % 16 != 0 ||
        !inside(offset, count * kInstanceBytes, buffer->size))
        return VESK_ERROR_INVALID_HANDLE;
    // Every instance is checked before any is written, so a refused call changes nothing.
    for (uint32_t i = 0; i < count; ++i) {
        // The structure must be a live bottom level, but it need not be built yet. Flags above 15
        // are refused because Vulkan defines only four instance flag bits.
        const AccelerationStructureRecord* structure = device.structures.lookup(instances[i].structure);
        if (structure == nullptr || structure->type != VESK_ACCELERATION_STRUCTURE_BOTTOM_LEVEL ||
            (instances[i].tableOffsetAndFlags >> 24) > 15)
            return VESK_ERROR_INVALID_HANDLE;
    }
    void* mapped = nullptr;
    // A failed map is returned with its own result, before any record is written.
    if (const int32_t result = device.memory.map(buffer->allocation, &mapped); result != 0) return result;
    auto* records = reinterpret_cast<VkAccelerationStructureInstanceKHR*>(static_cast<uint8_t*>(mapped) + offset);
    for (uint32_t i = 0; i < count; ++i) {
        const VeskAccelerationStructureInstance& instance = instances[i];
        // The record is assembled locally and copied whole, because setting its bit fields
        // directly in mapped memory would read that memory back, which can be slow.
        VkAccelerationStructureInstanceKHR record{};
        std::memcpy(record.transform.matrix, instance.transform, sizeof record.transform.matrix);
        // Splits the packed word: 0xFF000007 gives custom index 7 and mask 255. The table word
        // below splits the same way, so 0x05000010 gives record offset 16 and flags 5.
        record.instanceCustomIndex = instance.customIndexAndMask & 0xFFFFFF;
        record.mask = instance.customIndexAndMask >> 24;
        record.instanceShaderBindingTableRecordOffset = instance.tableOffsetAndFlags & 0xFFFFFF;
        record.flags = instance.tableOffsetAndFlags >> 24;
        // The loop above has already found this handle, so the result is used without a null test.
        // The device reads a raw address here, so the bottom level must stay alive as long as a
        // top level built from it is traced.
        record.accelerationStructureReference = device.structures.lookup(instance.structure)->address;
        std::memcpy(&records[i], &record, sizeof record);
    }
    device.memory.unmap(buffer->allocation);
    return VESK_SUCCESS;
}

VeskResult cmdBeginAccelerationStructurePass(VeskDevice* device, VeskHandle commandBuffer,
                                             const VeskBarrierDesc* barriers) {
    return beginPass(device, commandBuffer, barriers, kPassStructures);
}

// All checks come before the first command, so a refused build records nothing and leaves the
// destination's record as it was.
VeskResult cmdBuildAccelerationStructures(VeskDevice* object, VeskHandle handle,
                                          const VeskAccelerationStructureBuildDesc* desc) {
    Device& device = *static_cast<Device*>(object);
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    const CommandBufferRecord* commands = device.commandBuffers.lookup(handle);
    BuildInput input;
    if (commands == nullptr || desc == nullptr || !describeBuild(device, *desc, true, &input))
        return VESK_ERROR_INVALID_HANDLE;
    AccelerationStructureRecord* destination = device.structures.lookup(desc->destination);
    if (destination == nullptr || destination->type != desc->type) return VESK_ERROR_INVALID_HANDLE;
    const bool update = desc->mode == VESK_BUILD_MODE_UPDATE;
    const AccelerationStructureRecord* source = nullptr;
    if (update) {
        // An update starts from a structure built for updates with the same flags and shape.
        source = device.structures.lookup(desc->source);
        // The flags must match exactly, not just include the update flag. The source may also be
        // the destination, which updates the structure in place.
        if (source == nullptr || source->type != desc->type || !source->built ||
            !(source->buildFlags & VESK_BUILD_ALLOW_UPDATE) || source->buildFlags != desc->flags ||
            source->buildShape != input.shape())
            return VESK_ERROR_INVALID_HANDLE;
    }
    // Measured again from the actual input, so the destination and scratch range are checked
    // against this build and not against an earlier query.
    const VkAccelerationStructureBuildSizesInfoKHR sizes = buildSizes(device, input);
    const VkDeviceAddress scratch = scratchAddress(device, desc->scratchBuffer, desc->scratchOffset,
                                                   update ? sizes.updateScratchSize : sizes.buildScratchSize);
    if (destination->size < sizes.accelerationStructureSize || scratch == 0) return VESK_ERROR_INVALID_HANDLE;

    input.info.srcAccelerationStructure = update ? source->structure : VK_NULL_HANDLE;
    input.info.dstAccelerationStructure = destination->structure;
    input.info.scratchData.deviceAddress = scratch;
    std::vector<VkAccelerationStructureBuildRangeInfoKHR> ranges;
    // Only the primitive count is set. The offsets stay 0 because the buffer offsets are already
    // in the device addresses.
    for (uint32_t count : input.primitiveCounts) ranges.push_back({count, 0, 0, 0});
    // Vulkan takes an array of pointers, one for each build. With a single build, the address of
    // this one pointer serves as that array.
    const VkAccelerationStructureBuildRangeInfoKHR* rangeList = ranges.data();
    device.vk.vkCmdBuildAccelerationStructuresKHR(commands->buffer, 1, &input.info, &rangeList);
    structuresWritten(device, commands->buffer);
    // The record changes while recording, not when the commands run, so an update or copy recorded
    // next already sees this build.
    destination->built = true;
    destination->buildFlags = desc->flags;
    // After an update, flags and shape equal the source's, so the result can be updated again.
    destination->buildShape = input.shape();
    return VESK_SUCCESS;
}

VeskResult cmdCopyAccelerationStructure(VeskDevice* object, VeskHandle handle, VeskHandle sourceHandle,
                                        VeskHandle destinationHandle, uint32_t mode) {
    Device& device = *static_cast<Device*>(object);
    if (!device.rayTracing) return VESK_ERROR_NOT_SUPPORTED;
    const CommandBufferRecord* commands = device.commandBuffers.lookup(handle);
    // The source must already be built and the destination only created. The types must match, and
    // compaction also needs the source to have been built with the compaction flag.
    const AccelerationStructureRecord* source = device.structures.lookup(sourceHandle);
    AccelerationStructureRecord* destination = device.structures.lookup(destinationHandle);
    // Without a query of the compacted size, only a destination as large as the source surely fits.
    if (commands == nullptr || source == nullptr || destination == nullptr || sourceHandle == destinationHandle ||
        mode > VESK_COPY_MODE_COMPACT || !source->built || source->type != destination->type ||
        destination->size < source->size ||
        (mode == VESK_COPY_MODE_COMPACT && !(source->buildFlags & VESK_BUILD_ALLOW_COMPACTION)))
        return VESK_ERROR_INVALID_HANDLE;
    auto info = vkStruct<VkCopyAccelerationStructureInfoKHR>(VK_STRUCTURE_TYPE_COPY_ACCELERATION_STRUCTURE_INFO_KHR);
    info.src = source->structure;
    info.dst = destination->structure;
    info.mode = mode == VESK_COPY_MODE_COMPACT ? VK_COPY_ACCELERATION_STRUCTURE_MODE_COMPACT_KHR
                                               : VK_COPY_ACCELERATION_STRUCTURE_MODE_CLONE_KHR;
    device.vk.vkCmdCopyAccelerationStructureKHR(commands->buffer, &info);
    structuresWritten(device, commands->buffer);
    destination->built = true;
    // The copy takes over flags and shape, so it can stand in for the source in a later update or
    // copy.
    destination->buildFlags = source->buildFlags;
    destination->buildShape = source->buildShape;
    return VESK_SUCCESS;
}

VeskResult cmdEndAccelerationStructurePass(VeskDevice* device, VeskHandle commandBuffer,
                                           const VeskBarrierDesc* barriers) {
    return endPass(device, commandBuffer, barriers);
}

// Vulkan requires that no pending command buffer still uses these objects, so the device must have
// finished its work with them before this runs.
void destroyAccelerationStructureObjects(Device& device) {
    device.structures.forEach(
        [&device](const AccelerationStructureRecord& record) { destroyStructure(device, record); });
}

}  // namespace vesk::vulkan

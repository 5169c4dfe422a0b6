// Acceleration structures of the Vulkan backend: build sizes, creation on a backing buffer,
// instance records, and the acceleration-structure pass that builds and copies them.
#pragma once

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// Needs no live buffers. The structure size goes to creation, and the scratch sizes tell how large
// a range a build or an update needs.
VeskResult getAccelerationStructureBuildSizes(VeskDevice* device, const VeskAccelerationStructureBuildDesc* desc,
                                              VeskAccelerationStructureSizes* sizes);
// Creates storage without content: the structure has to be the destination of a build or copy
// before it can be a source.
VeskResult createAccelerationStructure(VeskDevice* device, const VeskAccelerationStructureDesc* desc,
                                       VeskHandle* structure);
VeskResult destroyAccelerationStructure(VeskDevice* device, VeskHandle structure);
// The offset must be a multiple of 16. A count of 0 is accepted with null instances.
VeskResult writeAccelerationStructureInstances(VeskDevice* device, VeskHandle buffer, uint64_t offset, uint32_t count,
                                               const VeskAccelerationStructureInstance* instances);
VeskResult cmdBeginAccelerationStructurePass(VeskDevice* device, VeskHandle commandBuffer,
                                             const VeskBarrierDesc* barriers);
// Records one build per call, with a barrier after it, so a top level may follow its bottom levels
// in the same pass.
VeskResult cmdBuildAccelerationStructures(VeskDevice* device, VeskHandle commandBuffer,
                                          const VeskAccelerationStructureBuildDesc* desc);
// The destination must differ from the source and be at least as large, even when compacting.
VeskResult cmdCopyAccelerationStructure(VeskDevice* device, VeskHandle commandBuffer, VeskHandle source,
                                        VeskHandle destination, uint32_t mode);
VeskResult cmdEndAccelerationStructurePass(VeskDevice* device, VeskHandle commandBuffer,
                                           const VeskBarrierDesc* barriers);

// Destroys every acceleration structure still live, with its backing buffer.
void destroyAccelerationStructureObjects(Device& device);

// Sets only these eight slots and leaves the rest of the table alone. Being constexpr, it can take
// part in a table built at compile time.
constexpr void addAccelerationStructureOps(VeskDeviceOps& ops) {
    ops.getAccelerationStructureBuildSizes = &getAccelerationStructureBuildSizes;
    ops.createAccelerationStructure = &createAccelerationStructure;
    ops.destroyAccelerationStructure = &destroyAccelerationStructure;
    ops.writeAccelerationStructureInstances = &writeAccelerationStructureInstances;
    ops.cmdBeginAccelerationStructurePass = &cmdBeginAccelerationStructurePass;
    ops.cmdBuildAccelerationStructures = &cmdBuildAccelerationStructures;
    ops.cmdCopyAccelerationStructure = &cmdCopyAccelerationStructure;
    ops.cmdEndAccelerationStructurePass = &cmdEndAccelerationStructurePass;
}

}  // namespace vesk::vulkan

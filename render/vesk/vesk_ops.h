// The operation tables a Vesk backend fills: six instance slots and 106 device slots, in slot order.
#pragma once

#include "render/vesk/vesk.h"
#include "render/vesk/vesk_ray_tracing.h"

// Slots that no entry point reaches take their arguments as one record of their own.
#define VESK_OPAQUE_ARGS const void* args

// X(slot, member, parameters after the device)
#define VESK_DEVICE_SLOTS(X)                                                                                         \
    X(0, getDeviceInfo, VeskDeviceInfo* info)                                                                        \
    X(1, getDeviceQueue, uint32_t engineType, uint32_t index, VeskHandle* queue)                                     \
    X(2, getAccelerationStructureBuildSizes, const VeskAccelerationStructureBuildDesc* desc,                         \
      VeskAccelerationStructureSizes* sizes)                                                                         \
    X(3, getBufferTextureLayout, uint32_t format, uint32_t aspect, const VeskExtent3D* extent, uint32_t layerCount,  \
      VeskBufferTextureLayout* layout)                                                                               \
    X(4, listSurfaceFormats, VESK_OPAQUE_ARGS)                                                                       \
    X(5, listSurfacePresentModes, VESK_OPAQUE_ARGS)                                                                  \
    X(6, getPreferredSurfaceFormat, VeskHandle surface, uint32_t* format)                                            \
    X(7, choosePresentMode, VESK_OPAQUE_ARGS)                                                                        \
    X(8, createSemaphore, const uint64_t* initialValue, VeskHandle* semaphore)                                       \
    X(9, createEvent, VeskHandle* event)                                                                             \
    X(10, createBuffer, const VeskBufferDesc* desc, VeskHandle* buffer)                                              \
    X(11, createTexture, const VeskTextureDesc* desc, VeskHandle* texture)                                           \
    X(12, createTextureView, const VeskTextureViewDesc* desc, VeskHandle* view)                                      \
    X(13, createSampler, const VeskSamplerDesc* desc, VeskHandle* sampler)                                           \
    X(14, createAccelerationStructure, const VeskAccelerationStructureDesc* desc, VeskHandle* structure)             \
    X(15, createShaderBindingTable, VeskHandle pipeline, VeskHandle* table)                                          \
    X(16, createCommandAllocator, VeskHandle queue, VeskHandle* allocator)                                           \
    X(17, createCommandBuffer, VeskHandle allocator, VeskHandle* commandBuffer)                                      \
    X(18, createShader, const VeskShaderDesc* desc, VeskHandle* shader)                                              \
    X(19, createDescriptorHeap, const VeskDescriptorHeapDesc* desc, VeskHandle* heap)                                \
    X(20, createDescriptorSetLayout, const VeskDescriptorSetLayoutDesc* desc, VeskHandle* layout)                    \
    X(21, createPipelineLayout, const VeskPipelineLayoutDesc* desc, VeskHandle* layout)                              \
    X(22, createGraphicsPipeline, const VeskGraphicsPipelineDesc* desc, VeskHandle* pipeline)                        \
    X(23, createMeshPipeline, const VeskMeshPipelineDesc* desc, VeskHandle* pipeline)                                \
    X(24, createComputePipeline, const VeskComputePipelineDesc* desc, VeskHandle* pipeline)                          \
    X(25, createRayTracingPipeline, const VeskRayTracingPipelineDesc* desc, VeskHandle* pipeline)                    \
    X(26, createSwapchain, const VeskSwapchainDesc* desc, VeskHandle* swapchain)                                     \
    X(27, destroySemaphore, VeskHandle semaphore)                                                                    \
    X(28, destroyEvent, VeskHandle event)                                                                            \
    X(29, destroyBuffer, VeskHandle buffer)                                                                          \
    X(30, destroyTexture, VeskHandle texture)                                                                        \
    X(31, destroyTextureView, VeskHandle view)                                                                       \
    X(32, destroySampler, VeskHandle sampler)                                                                        \
    X(33, destroyAccelerationStructure, VeskHandle structure)                                                        \
    X(34, destroyShaderBindingTable, VeskHandle table)                                                               \
    X(35, destroyCommandAllocator, VeskHandle allocator)                                                             \
    X(36, destroyCommandBuffer, VeskHandle commandBuffer)                                                            \
    X(37, destroyShader, VeskHandle shader)                                                                          \
    X(38, destroyDescriptorHeap, VeskHandle heap)                                                                    \
    X(39, destroyDescriptorSetLayout, VeskHandle layout)                                                             \
    X(40, destroyPipelineLayout, VeskHandle layout)                                                                  \
    X(41, destroyGraphicsPipeline, VeskHandle pipeline)                                                              \
    X(42, destroyComputePipeline, VeskHandle pipeline)                                                               \
    X(43, destroyRayTracingPipeline, VeskHandle pipeline)                                                            \
    X(44, destroySwapchain, VeskHandle swapchain)                                                                    \
    X(45, destroyDevice)                                                                                             \
    X(46, updateShaderBindingTable, VeskHandle table, const VeskShaderBindingTableDesc* desc)                        \
    X(47, writeAccelerationStructureInstances, VeskHandle buffer, uint64_t offset, uint32_t count,                   \
      const VeskAccelerationStructureInstance* instances)                                                            \
    X(48, resetCommandAllocator, VeskHandle allocator)                                                               \
    X(49, allocateDescriptorSet, const VeskDescriptorSetDesc* desc, VeskHandle* set)                                 \
    X(50, freeDescriptorSet, VeskHandle set)                                                                         \
    X(51, mapBuffer, VeskHandle buffer, void** data)                                                                 \
    X(52, unmapBuffer, VeskHandle buffer)                                                                            \
    X(53, writeBuffer, VeskHandle buffer, uint64_t offset, const void* source, uint64_t length)                      \
    X(54, updateDescriptorSet, VeskHandle set, uint32_t writeCount, const VeskDescriptorWrite* writes)               \
    X(55, beginCommandBuffer, VeskHandle commandBuffer)                                                              \
    X(56, endCommandBuffer, VeskHandle commandBuffer)                                                                \
    X(57, getSemaphoreValue, VeskHandle semaphore, uint64_t* value)                                                  \
    X(58, signalSemaphore, VeskHandle semaphore, uint64_t value)                                                     \
    X(59, waitSemaphore, VeskHandle semaphore, uint64_t value, uint64_t timeoutMs)                                   \
    X(60, waitQueueIdle, VeskHandle queue)                                                                           \
    X(61, waitIdle)                                                                                                  \
    X(62, submit, VeskHandle queue, const VeskSubmitDesc* desc)                                                      \
    X(63, acquire, VeskHandle swapchain, VeskHandle* texture, VeskHandle* view)                                      \
    X(64, present, VeskHandle swapchain)                                                                             \
    X(65, cmdSetDescriptorHeap, VeskHandle commandBuffer, VeskHandle heap)                                           \
    X(66, cmdBeginGraphicsPass, VeskHandle commandBuffer, const VeskFramebufferDesc* framebuffer,                    \
      const VeskBarrierDesc* barriers)                                                                               \
    X(67, cmdGraphicsSetPipelineLayout, VeskHandle commandBuffer, VeskHandle layout)                                 \
    X(68, cmdGraphicsSetPipeline, VeskHandle commandBuffer, VeskHandle pipeline)                                     \
    X(69, cmdGraphicsSetDescriptorSet, VeskHandle commandBuffer, uint32_t index, VeskHandle set)                     \
    X(70, cmdGraphicsPushDescriptors, VeskHandle commandBuffer, uint32_t setIndex, VeskHandle set,                   \
      const uint32_t* dynamicOffsets)                                                                                \
    X(71, cmdGraphicsSetVertexBuffers, VeskHandle commandBuffer, uint32_t firstBinding, uint32_t bindingCount,       \
      const VeskVertexBufferBinding* bindings)                                                                       \
    X(72, cmdGraphicsSetIndexBuffer, VeskHandle commandBuffer, const VeskIndexBufferBinding* binding)                \
    X(73, cmdGraphicsSetViewport, VeskHandle commandBuffer, const VeskViewport* viewport)                            \
    X(74, cmdGraphicsSetScissor, VeskHandle commandBuffer, int32_t x, int32_t y, uint32_t width, uint32_t height)    \
    X(75, cmdGraphicsDraw, VeskHandle commandBuffer, uint32_t vertexCount, uint32_t instanceCount,                   \
      uint32_t firstVertex, uint32_t firstInstance)                                                                  \
    X(76, cmdGraphicsDrawIndexed, VeskHandle commandBuffer, uint32_t indexCount, uint32_t instanceCount,             \
      uint32_t firstIndex, int32_t vertexOffset, uint32_t firstInstance)                                             \
    X(77, cmdDrawMeshTasks, VeskHandle commandBuffer, uint32_t x, uint32_t y, uint32_t z)                            \
    X(78, cmdEndGraphicsPass, VeskHandle commandBuffer, const VeskBarrierDesc* barriers)                             \
    X(79, cmdBeginComputePass, VeskHandle commandBuffer, const VeskBarrierDesc* barriers)                            \
    X(80, cmdComputeSetPipelineLayout, VeskHandle commandBuffer, VeskHandle layout)                                  \
    X(81, cmdComputeSetPipeline, VeskHandle commandBuffer, VeskHandle pipeline)                                      \
    X(82, cmdComputeSetDescriptorSet, VeskHandle commandBuffer, uint32_t index, VeskHandle set)                      \
    X(83, cmdComputePushDescriptors, VeskHandle commandBuffer, uint32_t setIndex, VeskHandle set,                    \
      const uint32_t* dynamicOffsets)                                                                                \
    X(84, cmdComputeShaderWriteBarrier, VeskHandle commandBuffer, const VeskPassBarrierDesc* barrier)                \
    X(85, cmdComputeDispatch, VeskHandle commandBuffer, uint32_t x, uint32_t y, uint32_t z)                          \
    X(86, cmdEndComputePass, VeskHandle commandBuffer, const VeskBarrierDesc* barriers)                              \
    X(87, cmdBeginRayTracingPass, VeskHandle commandBuffer, const VeskBarrierDesc* barriers)                         \
    X(88, cmdRayTracingSetPipelineLayout, VeskHandle commandBuffer, VeskHandle layout)                               \
    X(89, cmdRayTracingSetPipeline, VeskHandle commandBuffer, VeskHandle pipeline)                                   \
    X(90, cmdRayTracingSetDescriptorSet, VeskHandle commandBuffer, uint32_t index, VeskHandle set)                   \
    X(91, cmdRayTracingPushDescriptors, VeskHandle commandBuffer, uint32_t setIndex, VeskHandle set,                 \
      const uint32_t* dynamicOffsets)                                                                                \
    X(92, cmdRayTracingSetShaderBindingTable, VeskHandle commandBuffer, VeskHandle table)                            \
    X(93, cmdRayTracingShaderWriteBarrier, VeskHandle commandBuffer, const VeskPassBarrierDesc* barrier)             \
    X(94, cmdTraceRays, VeskHandle commandBuffer, uint32_t width, uint32_t height, uint32_t depth)                   \
    X(95, cmdEndRayTracingPass, VeskHandle commandBuffer, const VeskBarrierDesc* barriers)                           \
    X(96, cmdBeginCopyPass, VeskHandle commandBuffer, const VeskBarrierDesc* barriers)                               \
    X(97, cmdCopyBuffer, VeskHandle commandBuffer, VeskHandle source, uint64_t sourceOffset, VeskHandle destination, \
      uint64_t destinationOffset, uint64_t size)                                                                     \
    X(98, cmdCopyBufferToTexture, VeskHandle commandBuffer, const VeskBufferRegion* buffer,                          \
      const VeskTextureRegion* texture, const VeskExtent3D* extent)                                                  \
    X(99, cmdCopyTextureToBuffer, VeskHandle commandBuffer, const VeskTextureRegion* texture,                        \
      const VeskBufferRegion* buffer, const VeskExtent3D* extent)                                                    \
    X(100, cmdCopyTextureToTexture, VeskHandle commandBuffer, const VeskTextureRegion* source,                       \
      const VeskTextureRegion* destination, const VeskExtent3D* extent)                                              \
    X(101, cmdEndCopyPass, VeskHandle commandBuffer, const VeskBarrierDesc* barriers)                                \
    X(102, cmdBeginAccelerationStructurePass, VeskHandle commandBuffer, const VeskBarrierDesc* barriers)             \
    X(103, cmdBuildAccelerationStructures, VeskHandle commandBuffer, const VeskAccelerationStructureBuildDesc* desc) \
    X(104, cmdCopyAccelerationStructure, VeskHandle commandBuffer, VeskHandle source, VeskHandle destination,        \
      uint32_t mode)                                                                                                 \
    X(105, cmdEndAccelerationStructurePass, VeskHandle commandBuffer, const VeskBarrierDesc* barriers)

inline constexpr unsigned VESK_DEVICE_SLOT_COUNT = 106;

struct VeskInstanceOps {
    VeskResult (*enumerateDevices)(VeskInstance* instance, uint32_t* count, VeskDeviceInfo* infos);
    VeskResult (*createSurface)(VeskInstance* instance, const VeskNativeWindow* window, VeskHandle* surface);
    VeskResult (*createDeviceAt)(VeskInstance* instance, uint32_t index, VeskDevice** device);
    VeskResult (*createDefaultDevice)(VeskInstance* instance, uint32_t preference, VeskDevice** device);
    VeskResult (*destroySurface)(VeskInstance* instance, VeskHandle surface);
    VeskResult (*destroyInstance)(VeskInstance* instance);
};

struct VeskDeviceOps {
#define VESK_DEVICE_OP_MEMBER(slot, member, ...) VeskResult (*member)(VeskDevice * device __VA_OPT__(, ) __VA_ARGS__);
    VESK_DEVICE_SLOTS(VESK_DEVICE_OP_MEMBER)
#undef VESK_DEVICE_OP_MEMBER
};

#define VESK_DEVICE_OP_OFFSET(slot, member, ...) \
    static_assert(offsetof(VeskDeviceOps, member) == (slot) * sizeof(void*));
VESK_DEVICE_SLOTS(VESK_DEVICE_OP_OFFSET)
#undef VESK_DEVICE_OP_OFFSET
static_assert(sizeof(VeskDeviceOps) == VESK_DEVICE_SLOT_COUNT * sizeof(void*));
static_assert(sizeof(VeskInstanceOps) == 6 * sizeof(void*));

namespace vesk {

// Slot functions that answer 1 (not supported) without reading their arguments.
template <class Slot>
struct Unsupported;

template <class Object, class... Args>
struct Unsupported<VeskResult (*)(Object*, Args...)> {
    static VeskResult call(Object*, Args...) { return VESK_ERROR_NOT_SUPPORTED; }
};

// A device table whose every slot answers 1; backends start from it and fill what they offer.
constexpr VeskDeviceOps unsupportedDeviceOps() {
    VeskDeviceOps ops{};
#define VESK_DEVICE_OP_UNSUPPORTED(slot, member, ...) ops.member = &Unsupported<decltype(ops.member)>::call;
    VESK_DEVICE_SLOTS(VESK_DEVICE_OP_UNSUPPORTED)
#undef VESK_DEVICE_OP_UNSUPPORTED
    return ops;
}

}  // namespace vesk

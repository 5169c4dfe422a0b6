// The entry points: a null object gives its code at once, anything else goes to the object's table.
#include "render/vesk/vesk.h"

#include "render/vesk/null/null_backend.h"
#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/vulkan_instance.h"

namespace {

// The slot is a template argument, so each entry point is tied to its table member at compile
// time. The null test has to come before ops is read. On that early return the output pointers are
// left unwritten.
template <auto Slot, class... Args>
VeskResult callInstance(VeskInstance* instance, Args... args) {
    if (instance == nullptr) return VESK_ERROR_INVALID_INSTANCE;
    return (instance->ops->*Slot)(instance, args...);
}

// The same path for devices, with code 4 in place of 3. The arguments are deduced by value, so a
// pointer such as &viewport travels as a plain pointer and converts to the slot's own parameter
// type at the call.
template <auto Slot, class... Args>
VeskResult callDevice(VeskDevice* device, Args... args) {
    if (device == nullptr) return VESK_ERROR_INVALID_DEVICE;
    return (device->ops->*Slot)(device, args...);
}

using Ops = VeskDeviceOps;

}  // namespace

// There is no object yet and so no table to call through, which is why the backend is picked by
// number here. The object it produces carries the table that later calls use.
VeskResult veskCreateInstance(uint32_t api, const VeskInstanceInfo* info, VeskInstance** instance) {
    switch (api) {
        case VESK_API_VULKAN:
            return vesk::vulkan::createInstance(info, instance);
        case VESK_API_NULL:
            return vesk::null::createInstance(info, instance);
        // A number without a case, 3 for example, gives 1 and leaves the instance pointer
        // unwritten.
        default:
            return VESK_ERROR_NOT_SUPPORTED;
    }
}

// The instance comes first in the slot call as well, so the backend can get from it to its own
// state. The window record is passed on unread.
VeskResult veskCreateSurface(VeskInstance* instance, const VeskNativeWindow* window, VeskHandle* surface) {
    return callInstance<&VeskInstanceOps::createSurface>(instance, window, surface);
}
// The device made here brings its own table. Calls on it go through device->ops and do not pass
// through the instance again.
VeskResult veskCreateDefaultDevice(VeskInstance* instance, uint32_t preference, VeskDevice** device) {
    return callInstance<&VeskInstanceOps::createDefaultDevice>(instance, preference, device);
}
VeskResult veskDestroySurface(VeskInstance* instance, VeskHandle surface) {
    return callInstance<&VeskInstanceOps::destroySurface>(instance, surface);
}
// A null instance gives 3 here, so unlike the C function free this is not a silent no-op for null.
VeskResult veskDestroyInstance(VeskInstance* instance) {
    return callInstance<&VeskInstanceOps::destroyInstance>(instance);
}

// Only the device is tested in this layer. The swapchain handle goes on as it is, even when it is
// 0, and there are two outputs, a texture and a view.
VeskResult veskAcquire(VeskDevice* device, VeskHandle swapchain, VeskHandle* texture, VeskHandle* view) {
    return callDevice<&Ops::acquire>(device, swapchain, texture, view);
}
VeskResult veskAllocateDescriptorSet(VeskDevice* device, const VeskDescriptorSetDesc* desc, VeskHandle* set) {
    return callDevice<&Ops::allocateDescriptorSet>(device, desc, set);
}
VeskResult veskBeginCommandBuffer(VeskDevice* device, VeskHandle commandBuffer) {
    return callDevice<&Ops::beginCommandBuffer>(device, commandBuffer);
}
// The begin and end calls of a pass each take a barrier record. The pointer is forwarded without
// being read, so what null means there is up to the backend.
VeskResult veskCmdBeginComputePass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return callDevice<&Ops::cmdBeginComputePass>(device, commandBuffer, barriers);
}
VeskResult veskCmdBeginCopyPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return callDevice<&Ops::cmdBeginCopyPass>(device, commandBuffer, barriers);
}
// The only begin call with a framebuffer, because compute and copy passes have no attachments to
// name.
VeskResult veskCmdBeginGraphicsPass(VeskDevice* device, VeskHandle commandBuffer,
                                    const VeskFramebufferDesc* framebuffer, const VeskBarrierDesc* barriers) {
    return callDevice<&Ops::cmdBeginGraphicsPass>(device, commandBuffer, framebuffer, barriers);
}
VeskResult veskCmdComputeDispatch(VeskDevice* device, VeskHandle commandBuffer, uint32_t x, uint32_t y, uint32_t z) {
    return callDevice<&Ops::cmdComputeDispatch>(device, commandBuffer, x, y, z);
}
// The index and the set are both plain integers, so swapping them would convert without a compile
// error. Keep the index first.
VeskResult veskCmdComputeSetDescriptorSet(VeskDevice* device, VeskHandle commandBuffer, uint32_t index,
                                          VeskHandle set) {
    return callDevice<&Ops::cmdComputeSetDescriptorSet>(device, commandBuffer, index, set);
}
// The graphics twin takes the same argument types, so naming the wrong slot here would still
// compile. The slot name is the entry name without its prefix, which is the thing to check.
VeskResult veskCmdComputeSetPipeline(VeskDevice* device, VeskHandle commandBuffer, VeskHandle pipeline) {
    return callDevice<&Ops::cmdComputeSetPipeline>(device, commandBuffer, pipeline);
}
VeskResult veskCmdComputeSetPipelineLayout(VeskDevice* device, VeskHandle commandBuffer, VeskHandle layout) {
    return callDevice<&Ops::cmdComputeSetPipelineLayout>(device, commandBuffer, layout);
}
// The source comes before the destination, the reverse of memcpy. Offsets and size are 64-bit and
// are not compared with the buffers here.
VeskResult veskCmdCopyBuffer(VeskDevice* device, VeskHandle commandBuffer, VeskHandle source, uint64_t sourceOffset,
                             VeskHandle destination, uint64_t destinationOffset, uint64_t size) {
    return callDevice<&Ops::cmdCopyBuffer>(device, commandBuffer, source, sourceOffset, destination, destinationOffset,
                                           size);
}
// The by-value records are this call's own copies; the slot gets pointers to them.
VeskResult veskCmdCopyBufferToTexture(VeskDevice* device, VeskHandle commandBuffer, VeskBufferRegion buffer,
                                      VeskTextureRegion texture, VeskExtent3D extent) {
    return callDevice<&Ops::cmdCopyBufferToTexture>(device, commandBuffer, &buffer, &texture, &extent);
}
// Texture first, then buffer, the mirror of the call above. The pointers stop being valid when
// this function returns, so a backend that needs the records later has to copy them during the
// call.
VeskResult veskCmdCopyTextureToBuffer(VeskDevice* device, VeskHandle commandBuffer, VeskTextureRegion texture,
                                      VeskBufferRegion buffer, VeskExtent3D extent) {
    return callDevice<&Ops::cmdCopyTextureToBuffer>(device, commandBuffer, &texture, &buffer, &extent);
}
VeskResult veskCmdEndComputePass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return callDevice<&Ops::cmdEndComputePass>(device, commandBuffer, barriers);
}
VeskResult veskCmdEndCopyPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return callDevice<&Ops::cmdEndCopyPass>(device, commandBuffer, barriers);
}
VeskResult veskCmdEndGraphicsPass(VeskDevice* device, VeskHandle commandBuffer, const VeskBarrierDesc* barriers) {
    return callDevice<&Ops::cmdEndGraphicsPass>(device, commandBuffer, barriers);
}
// The counts come before the first indices, in the same order as vkCmdDraw. All four are uint32_t,
// so a swapped pair would go unnoticed by the compiler.
VeskResult veskCmdGraphicsDraw(VeskDevice* device, VeskHandle commandBuffer, uint32_t vertexCount,
                               uint32_t instanceCount, uint32_t firstVertex, uint32_t firstInstance) {
    return callDevice<&Ops::cmdGraphicsDraw>(device, commandBuffer, vertexCount, instanceCount, firstVertex,
                                             firstInstance);
}
// The vertex offset is the one signed value: it is added to the indices and may move them down as
// well as up.
VeskResult veskCmdGraphicsDrawIndexed(VeskDevice* device, VeskHandle commandBuffer, uint32_t indexCount,
                                      uint32_t instanceCount, uint32_t firstIndex, int32_t vertexOffset,
                                      uint32_t firstInstance) {
    return callDevice<&Ops::cmdGraphicsDrawIndexed>(device, commandBuffer, indexCount, instanceCount, firstIndex,
                                                    vertexOffset, firstInstance);
}
VeskResult veskCmdGraphicsSetDescriptorSet(VeskDevice* device, VeskHandle commandBuffer, uint32_t index,
                                           VeskHandle set) {
    return callDevice<&Ops::cmdGraphicsSetDescriptorSet>(device, commandBuffer, index, set);
}
// The binding arrives by value and is passed as a pointer to this call's copy, which lives only
// until the return.
VeskResult veskCmdGraphicsSetIndexBuffer(VeskDevice* device, VeskHandle commandBuffer, VeskIndexBufferBinding binding) {
    return callDevice<&Ops::cmdGraphicsSetIndexBuffer>(device, commandBuffer, &binding);
}
VeskResult veskCmdGraphicsSetPipeline(VeskDevice* device, VeskHandle commandBuffer, VeskHandle pipeline) {
    return callDevice<&Ops::cmdGraphicsSetPipeline>(device, commandBuffer, pipeline);
}
VeskResult veskCmdGraphicsSetPipelineLayout(VeskDevice* device, VeskHandle commandBuffer, VeskHandle layout) {
    return callDevice<&Ops::cmdGraphicsSetPipelineLayout>(device, commandBuffer, layout);
}
// The origin is signed and the size unsigned. No clamping takes place here, so negative origins
// reach the backend unchanged.
VeskResult veskCmdGraphicsSetScissor(VeskDevice* device, VeskHandle commandBuffer, int32_t x, int32_t y, uint32_t width,
                                     uint32_t height) {
    return callDevice<&Ops::cmdGraphicsSetScissor>(device, commandBuffer, x, y, width, height);
}
// With firstBinding 2 and bindingCount 3 the array supplies slots 2, 3 and 4 from elements 0, 1
// and 2. The count is not checked against the array.
VeskResult veskCmdGraphicsSetVertexBuffers(VeskDevice* device, VeskHandle commandBuffer, uint32_t firstBinding,
                                           uint32_t bindingCount, const VeskVertexBufferBinding* bindings) {
    return callDevice<&Ops::cmdGraphicsSetVertexBuffers>(device, commandBuffer, firstBinding, bindingCount, bindings);
}
// Takes the address of the by-value parameter, so the caller may change or drop its own viewport
// as soon as this returns.
VeskResult veskCmdGraphicsSetViewport(VeskDevice* device, VeskHandle commandBuffer, VeskViewport viewport) {
    return callDevice<&Ops::cmdGraphicsSetViewport>(device, commandBuffer, &viewport);
}
// Shared by compute and graphics: there is one heap call, whereas pipelines, layouts and sets have
// a call for each kind.
VeskResult veskCmdSetDescriptorHeap(VeskDevice* device, VeskHandle commandBuffer, VeskHandle heap) {
    return callDevice<&Ops::cmdSetDescriptorHeap>(device, commandBuffer, heap);
}
// The create calls share one shape: a description that is only read, then an output handle. A null
// device leaves that handle as it was, so test the result before using it.
VeskResult veskCreateBuffer(VeskDevice* device, const VeskBufferDesc* desc, VeskHandle* buffer) {
    return callDevice<&Ops::createBuffer>(device, desc, buffer);
}
// Command objects are made in a chain: a queue handle is needed for the allocator, and the
// allocator handle for the command buffer.
VeskResult veskCreateCommandAllocator(VeskDevice* device, VeskHandle queue, VeskHandle* allocator) {
    return callDevice<&Ops::createCommandAllocator>(device, queue, allocator);
}
VeskResult veskCreateCommandBuffer(VeskDevice* device, VeskHandle allocator, VeskHandle* commandBuffer) {
    return callDevice<&Ops::createCommandBuffer>(device, allocator, commandBuffer);
}
VeskResult veskCreateComputePipeline(VeskDevice* device, const VeskComputePipelineDesc* desc, VeskHandle* pipeline) {
    return callDevice<&Ops::createComputePipeline>(device, desc, pipeline);
}
VeskResult veskCreateDescriptorHeap(VeskDevice* device, const VeskDescriptorHeapDesc* desc, VeskHandle* heap) {
    return callDevice<&Ops::createDescriptorHeap>(device, desc, heap);
}
VeskResult veskCreateDescriptorSetLayout(VeskDevice* device, const VeskDescriptorSetLayoutDesc* desc,
                                         VeskHandle* layout) {
    return callDevice<&Ops::createDescriptorSetLayout>(device, desc, layout);
}
VeskResult veskCreateGraphicsPipeline(VeskDevice* device, const VeskGraphicsPipelineDesc* desc, VeskHandle* pipeline) {
    return callDevice<&Ops::createGraphicsPipeline>(device, desc, pipeline);
}
VeskResult veskCreatePipelineLayout(VeskDevice* device, const VeskPipelineLayoutDesc* desc, VeskHandle* layout) {
    return callDevice<&Ops::createPipelineLayout>(device, desc, layout);
}
VeskResult veskCreateSampler(VeskDevice* device, const VeskSamplerDesc* desc, VeskHandle* sampler) {
    return callDevice<&Ops::createSampler>(device, desc, sampler);
}
// The start value is passed by pointer, unlike the value in veskWaitSemaphore, and the pointer is
// forwarded without being read.
VeskResult veskCreateSemaphore(VeskDevice* device, const uint64_t* initialValue, VeskHandle* semaphore) {
    return callDevice<&Ops::createSemaphore>(device, initialValue, semaphore);
}
VeskResult veskCreateShader(VeskDevice* device, const VeskShaderDesc* desc, VeskHandle* shader) {
    return callDevice<&Ops::createShader>(device, desc, shader);
}
VeskResult veskCreateSwapchain(VeskDevice* device, const VeskSwapchainDesc* desc, VeskHandle* swapchain) {
    return callDevice<&Ops::createSwapchain>(device, desc, swapchain);
}
VeskResult veskCreateTexture(VeskDevice* device, const VeskTextureDesc* desc, VeskHandle* texture) {
    return callDevice<&Ops::createTexture>(device, desc, texture);
}
VeskResult veskCreateTextureView(VeskDevice* device, const VeskTextureViewDesc* desc, VeskHandle* view) {
    return callDevice<&Ops::createTextureView>(device, desc, view);
}
// The destroy calls for device objects take one bare handle. Buffers, textures and views share a
// type here, so a handle of the wrong kind is not caught by the compiler.
VeskResult veskDestroyBuffer(VeskDevice* device, VeskHandle buffer) {
    return callDevice<&Ops::destroyBuffer>(device, buffer);
}
VeskResult veskDestroyComputePipeline(VeskDevice* device, VeskHandle pipeline) {
    return callDevice<&Ops::destroyComputePipeline>(device, pipeline);
}
// No arguments follow the device, so the parameter pack is empty and the slot gets the device
// alone.
VeskResult veskDestroyDevice(VeskDevice* device) { return callDevice<&Ops::destroyDevice>(device); }
VeskResult veskDestroyGraphicsPipeline(VeskDevice* device, VeskHandle pipeline) {
    return callDevice<&Ops::destroyGraphicsPipeline>(device, pipeline);
}
VeskResult veskDestroyDescriptorHeap(VeskDevice* device, VeskHandle heap) {
    return callDevice<&Ops::destroyDescriptorHeap>(device, heap);
}
VeskResult veskDestroyDescriptorSetLayout(VeskDevice* device, VeskHandle layout) {
    return callDevice<&Ops::destroyDescriptorSetLayout>(device, layout);
}
VeskResult veskDestroyPipelineLayout(VeskDevice* device, VeskHandle layout) {
    return callDevice<&Ops::destroyPipelineLayout>(device, layout);
}
VeskResult veskDestroySampler(VeskDevice* device, VeskHandle sampler) {
    return callDevice<&Ops::destroySampler>(device, sampler);
}
VeskResult veskDestroyShader(VeskDevice* device, VeskHandle shader) {
    return callDevice<&Ops::destroyShader>(device, shader);
}
VeskResult veskDestroySwapchain(VeskDevice* device, VeskHandle swapchain) {
    return callDevice<&Ops::destroySwapchain>(device, swapchain);
}
VeskResult veskDestroyTexture(VeskDevice* device, VeskHandle texture) {
    return callDevice<&Ops::destroyTexture>(device, texture);
}
VeskResult veskDestroyTextureView(VeskDevice* device, VeskHandle view) {
    return callDevice<&Ops::destroyTextureView>(device, view);
}
VeskResult veskEndCommandBuffer(VeskDevice* device, VeskHandle commandBuffer) {
    return callDevice<&Ops::endCommandBuffer>(device, commandBuffer);
}
// The set is named by its handle only. The heap it was allocated from is not passed, so the
// backend has to find it from the set.
VeskResult veskFreeDescriptorSet(VeskDevice* device, VeskHandle set) {
    return callDevice<&Ops::freeDescriptorSet>(device, set);
}
// The extent is handed over as a pointer to the local copy, while the layout pointer is the
// caller's own and receives the answer.
VeskResult veskGetBufferTextureLayout(VeskDevice* device, uint32_t format, uint32_t aspect, VeskExtent3D extent,
                                      uint32_t layerCount, VeskBufferTextureLayout* layout) {
    return callDevice<&Ops::getBufferTextureLayout>(device, format, aspect, &extent, layerCount, layout);
}
VeskResult veskGetDeviceInfo(VeskDevice* device, VeskDeviceInfo* info) {
    return callDevice<&Ops::getDeviceInfo>(device, info);
}
// The queue is picked by engine type and then by index within that type. Neither is range-checked
// in this layer.
VeskResult veskGetDeviceQueue(VeskDevice* device, uint32_t engineType, uint32_t index, VeskHandle* queue) {
    return callDevice<&Ops::getDeviceQueue>(device, engineType, index, queue);
}
VeskResult veskGetPreferredSurfaceFormat(VeskDevice* device, VeskHandle surface, uint32_t* format) {
    return callDevice<&Ops::getPreferredSurfaceFormat>(device, surface, format);
}
// The result is a host pointer written through data. With a null device it is not written, so a
// caller must not read it after code 4.
VeskResult veskMapBuffer(VeskDevice* device, VeskHandle buffer, void** data) {
    return callDevice<&Ops::mapBuffer>(device, buffer, data);
}
VeskResult veskPresent(VeskDevice* device, VeskHandle swapchain) {
    return callDevice<&Ops::present>(device, swapchain);
}
VeskResult veskResetCommandAllocator(VeskDevice* device, VeskHandle allocator) {
    return callDevice<&Ops::resetCommandAllocator>(device, allocator);
}
// The submit description holds pointers to arrays. Only the outer pointer is passed on here and
// nothing is copied, so the arrays must stay alive at least until the return.
VeskResult veskSubmit(VeskDevice* device, VeskHandle queue, const VeskSubmitDesc* desc) {
    return callDevice<&Ops::submit>(device, queue, desc);
}
VeskResult veskUnmapBuffer(VeskDevice* device, VeskHandle buffer) {
    return callDevice<&Ops::unmapBuffer>(device, buffer);
}
// The count goes before the array, as in the vertex buffer call, and both are forwarded unchecked.
VeskResult veskUpdateDescriptorSet(VeskDevice* device, VeskHandle set, uint32_t writeCount,
                                   const VeskDescriptorWrite* writes) {
    return callDevice<&Ops::updateDescriptorSet>(device, set, writeCount, writes);
}
VeskResult veskWaitIdle(VeskDevice* device) { return callDevice<&Ops::waitIdle>(device); }
// The value and the timeout are both uint64_t, so their order matters and the compiler cannot
// check it. The timeout stays in milliseconds up to the slot.
VeskResult veskWaitSemaphore(VeskDevice* device, VeskHandle semaphore, uint64_t value, uint64_t timeoutMs) {
    return callDevice<&Ops::waitSemaphore>(device, semaphore, value, timeoutMs);
}

/*
 * Turns a physical device into a working device object, supplies the operation table through which
 * callers reach it, and tears it down again. makeDevice picks the queue families, has
 * createLogicalDevice make the VkDevice, and runs initDevice, which reads limits and features,
 * starts the memory allocator and the record pools and fetches the queues. A failure in initDevice
 * goes through the same destroyDevice as an ordinary teardown. The entry points take a VeskDevice
 * pointer and cast it down to Device, the type makeDevice allocates.
 */
#include "render/vesk/vulkan/device.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "render/vesk/copy_layout.h"
#include "render/vesk/vulkan/acceleration_structures.h"
#include "render/vesk/vulkan/buffers.h"
#include "render/vesk/vulkan/commands.h"
#include "render/vesk/vulkan/compute.h"
#include "render/vesk/vulkan/descriptors.h"
#include "render/vesk/vulkan/device_features.h"
#include "render/vesk/vulkan/draw_commands.h"
#include "render/vesk/vulkan/events.h"
#include "render/vesk/vulkan/graphics_pipelines.h"
#include "render/vesk/vulkan/mesh_pipelines.h"
#include "render/vesk/vulkan/pass_barriers.h"
#include "render/vesk/vulkan/physical_device.h"
#include "render/vesk/vulkan/pipeline_objects.h"
#include "render/vesk/vulkan/push_descriptors.h"
#include "render/vesk/vulkan/ray_tracing_pass.h"
#include "render/vesk/vulkan/ray_tracing_pipelines.h"
#include "render/vesk/vulkan/shader_binding_tables.h"
#include "render/vesk/vulkan/swapchains.h"
#include "render/vesk/vulkan/synchronization.h"
#include "render/vesk/vulkan/texture_copy.h"
#include "render/vesk/vulkan/textures.h"

namespace vesk::vulkan {

namespace {

constexpr uint32_t kPoolCapacity = 32;
constexpr uint32_t kScratchCapacity = 256;

// Describes the physical device anew on each call instead of returning a stored copy. initDevice
// derives its stage mask and push limits from the same describePhysicalDevice.
VeskResult getDeviceInfo(VeskDevice* object, VeskDeviceInfo* info) {
    if (info == nullptr) return VESK_ERROR_INVALID_HANDLE;
    return describePhysicalDevice(static_cast<Device*>(object)->physical, info);
}

// Hands out a handle from the queue pool filled by initDevice, not a VkQueue. With two queues of a
// type, indices 0 and 1 succeed and 2 gives VESK_ERROR_INVALID_QUEUE_INDEX; a type without queues
// rejects every index.
VeskResult getDeviceQueue(VeskDevice* object, uint32_t engineType, uint32_t index, VeskHandle* queue) {
    Device& device = *static_cast<Device*>(object);
    // The engine type has to be tested first: the short circuit keeps an out-of-range type from
    // indexing queueHandles in the second test.
    if (engineType >= VESK_DEVICE_ENGINE_TYPE_COUNT || index >= device.queueHandles[engineType].size())
        return VESK_ERROR_INVALID_QUEUE_INDEX;
    if (queue == nullptr) return VESK_ERROR_INVALID_HANDLE;
    *queue = device.queueHandles[engineType][index];
    return VESK_SUCCESS;
}

// Supplies copyLayout with the copy alignments that initDevice cached, so callers need not know
// them. A null layout is answered with an error, but extent is dereferenced and must point to a
// valid extent.
VeskResult getBufferTextureLayout(VeskDevice* object, uint32_t format, uint32_t aspect, const VeskExtent3D* extent,
                                  uint32_t layerCount, VeskBufferTextureLayout* layout) {
    const Device& device = *static_cast<Device*>(object);
    if (layout == nullptr) return VESK_ERROR_INVALID_HANDLE;
    return copyLayout(format, aspect, *extent, layerCount, device.copyOffsetAlignment, device.copyRowPitchAlignment,
                      layout);
}

// Works in two phases: Vulkan objects go first, while the VkDevice is alive, and then the pools
// that hold their records. The pools have to outlive the first phase because it walks them to find
// what is still live. Vulkan requires that the GPU has finished with the objects by then.
VeskResult destroyDevice(VeskDevice* object) {
    Device* device = static_cast<Device*>(object);
    if (device->device != VK_NULL_HANDLE) {
        destroySwapchainObjects(*device);
        destroyRayTracingPipelineObjects(*device);
        destroyComputePipelineObjects(*device);
        destroyGraphicsPipelineObjects(*device);
        destroyDescriptorSetObjects(*device);
        destroyLayoutObjects(*device);
        destroyDescriptorHeapObjects(*device);
        destroyShaderObjects(*device);
        destroyCommandObjects(*device);
        destroyShaderBindingTableObjects(*device);
        destroyAccelerationStructureObjects(*device);
        destroySamplerObjects(*device);
        destroyTextureObjects(*device);
        // Each live buffer record goes through the per-buffer routine. This comes after the
        // acceleration structures, which in Vulkan are placed in buffer storage and have to be
        // destroyed before it.
        device->buffers.forEach([device](BufferRecord& record) { destroyBufferObjects(*device, record); });
        destroyEventObjects(*device);
        device->semaphores.forEach(
            [device](VkSemaphore semaphore) { device->vk.vkDestroySemaphore(device->device, semaphore, nullptr); });
        // Memory goes back after the buffers and textures that were bound to it, and before
        // vkDestroyDevice, because the allocator works through memoryApi, whose calls need a live
        // VkDevice.
        device->memory.destroy();
        device->vk.vkDestroyDevice(device->device, nullptr);
    }
    // From here on only host-side storage is released; the Vulkan objects behind the records went
    // in the block above.
    device->structures.destroy();
    device->rayTracingPipelines.destroy();
    device->bindingTables.destroy();
    device->computePipelines.destroy();
    device->graphicsPipelines.destroy();
    device->descriptorSets.destroy();
    device->heaps.destroy();
    device->pipelineLayouts.destroy();
    device->setLayouts.destroy();
    device->shaders.destroy();
    device->samplers.destroy();
    device->commandBuffers.destroy();
    device->commandAllocators.destroy();
    device->swapchains.destroy();
    device->textureViews.destroy();
    device->textures.destroy();
    device->buffers.destroy();
    device->events.destroy();
    device->semaphores.destroy();
    device->queues.destroy();
    device->scratch.free();
    // The pointer has the full type Device, so its own destructor runs and the members are
    // released with it.
    delete device;
    return VESK_SUCCESS;
}

// The one table that makeDevice stores in each device. It starts from unsupportedDeviceOps, so an
// operation not assigned here keeps the entry from that table. Being constexpr, it is built at
// compile time, which means the functions called inside the lambda have to be constexpr too. The
// table does not vary with the hardware; what a given device can do is recorded in fields such as
// meshShading and rayTracing.
constexpr VeskDeviceOps deviceOps = [] {
    VeskDeviceOps ops = unsupportedDeviceOps();
    ops.getDeviceInfo = &getDeviceInfo;
    ops.getDeviceQueue = &getDeviceQueue;
    ops.getBufferTextureLayout = &getBufferTextureLayout;
    ops.destroyDevice = &destroyDevice;
    ops.createBuffer = &createBuffer;
    ops.destroyBuffer = &destroyBuffer;
    ops.mapBuffer = &mapBuffer;
    ops.unmapBuffer = &unmapBuffer;
    ops.writeBuffer = &writeBuffer;
    ops.createSemaphore = &createSemaphore;
    ops.destroySemaphore = &destroySemaphore;
    ops.getSemaphoreValue = &getSemaphoreValue;
    ops.signalSemaphore = &signalSemaphore;
    ops.waitSemaphore = &waitSemaphore;
    ops.waitQueueIdle = &waitQueueIdle;
    ops.waitIdle = &waitIdle;
    ops.submit = &submit;
    ops.createCommandAllocator = &createCommandAllocator;
    ops.createCommandBuffer = &createCommandBuffer;
    ops.destroyCommandAllocator = &destroyCommandAllocator;
    ops.destroyCommandBuffer = &destroyCommandBuffer;
    ops.resetCommandAllocator = &resetCommandAllocator;
    ops.beginCommandBuffer = &beginCommandBuffer;
    ops.endCommandBuffer = &endCommandBuffer;
    ops.cmdBeginCopyPass = &cmdBeginCopyPass;
    ops.cmdEndCopyPass = &cmdEndCopyPass;
    ops.cmdCopyBuffer = &cmdCopyBuffer;
    ops.cmdBeginGraphicsPass = &cmdBeginGraphicsPass;
    ops.cmdEndGraphicsPass = &cmdEndGraphicsPass;
    ops.cmdCopyBufferToTexture = &cmdCopyBufferToTexture;
    ops.cmdCopyTextureToBuffer = &cmdCopyTextureToBuffer;
    ops.cmdCopyTextureToTexture = &cmdCopyTextureToTexture;
    ops.createTexture = &createTexture;
    ops.getSurfaceFormats = &getSurfaceFormats;
    ops.getSurfacePresentModes = &getSurfacePresentModes;
    ops.getPreferredSurfaceFormat = &getPreferredSurfaceFormat;
    ops.getPreferredPresentMode = &getPreferredPresentMode;
    ops.createSwapchain = &createSwapchain;
    ops.destroySwapchain = &destroySwapchain;
    ops.acquire = &acquire;
    ops.present = &present;
    ops.destroyTexture = &destroyTexture;
    ops.createTextureView = &createTextureView;
    ops.destroyTextureView = &destroyTextureView;
    ops.createSampler = &createSampler;
    ops.destroySampler = &destroySampler;
    ops.createShader = &createShader;
    ops.destroyShader = &destroyShader;
    ops.createDescriptorSetLayout = &createDescriptorSetLayout;
    ops.destroyDescriptorSetLayout = &destroyDescriptorSetLayout;
    ops.createPipelineLayout = &createPipelineLayout;
    ops.destroyPipelineLayout = &destroyPipelineLayout;
    ops.createGraphicsPipeline = &createGraphicsPipeline;
    ops.destroyGraphicsPipeline = &destroyGraphicsPipeline;
    // Both bind points share one function, so setting a layout for graphics or for compute takes
    // the same path.
    ops.cmdGraphicsSetPipelineLayout = &cmdSetPipelineLayout;
    ops.cmdComputeSetPipelineLayout = &cmdSetPipelineLayout;
    ops.cmdGraphicsSetPipeline = &cmdGraphicsSetPipeline;
    ops.cmdGraphicsSetVertexBuffers = &cmdGraphicsSetVertexBuffers;
    ops.cmdGraphicsSetIndexBuffer = &cmdGraphicsSetIndexBuffer;
    ops.cmdGraphicsSetViewport = &cmdGraphicsSetViewport;
    ops.cmdGraphicsSetScissor = &cmdGraphicsSetScissor;
    ops.cmdGraphicsDraw = &cmdGraphicsDraw;
    ops.cmdGraphicsDrawIndexed = &cmdGraphicsDrawIndexed;
    ops.createDescriptorHeap = &createDescriptorHeap;
    ops.destroyDescriptorHeap = &destroyDescriptorHeap;
    ops.allocateDescriptorSet = &allocateDescriptorSet;
    ops.freeDescriptorSet = &freeDescriptorSet;
    ops.updateDescriptorSet = &updateDescriptorSet;
    ops.cmdSetDescriptorHeap = &cmdSetDescriptorHeap;
    ops.cmdGraphicsSetDescriptorSet = &cmdGraphicsSetDescriptorSet;
    ops.createComputePipeline = &createComputePipeline;
    ops.destroyComputePipeline = &destroyComputePipeline;
    ops.cmdBeginComputePass = &cmdBeginComputePass;
    ops.cmdComputeSetPipeline = &cmdComputeSetPipeline;
    ops.cmdComputeSetDescriptorSet = &cmdComputeSetDescriptorSet;
    ops.cmdComputeDispatch = &cmdComputeDispatch;
    ops.cmdComputeShaderWriteBarrier = &cmdComputeShaderWriteBarrier;
    ops.cmdGraphicsPushDescriptors = &cmdGraphicsPushDescriptors;
    ops.cmdComputePushDescriptors = &cmdComputePushDescriptors;
    ops.createEvent = &createEvent;
    ops.destroyEvent = &destroyEvent;
    ops.cmdEndComputePass = &cmdEndComputePass;
    // These helpers add their groups of entries to the same table. They run last, so an entry set
    // both above and in a helper ends up with the helper's function.
    addMeshOps(ops);
    addAccelerationStructureOps(ops);
    addRayTracingPipelineOps(ops);
    addShaderBindingTableOps(ops);
    addRayTracingPassOps(ops);
    return ops;
}();

// Takes the maximum over the capture-replay and descriptor sizes listed, so storage of that many
// bytes can hold any single one of them. Sizes of 16, 64 and 32 would give 64. The explicit
// uint64_t gives the initializer list one element type, while the members themselves are size_t. A
// descriptor kind added to the backend has to be added here as well.
uint64_t largestDescriptorSize(const VkPhysicalDeviceDescriptorBufferPropertiesEXT& p) {
    return std::max<uint64_t>(
        {p.bufferCaptureReplayDescriptorDataSize, p.imageCaptureReplayDescriptorDataSize,
         p.imageViewCaptureReplayDescriptorDataSize, p.samplerCaptureReplayDescriptorDataSize,
         p.accelerationStructureCaptureReplayDescriptorDataSize, p.samplerDescriptorSize,
         p.combinedImageSamplerDescriptorSize, p.sampledImageDescriptorSize, p.storageImageDescriptorSize,
         p.uniformTexelBufferDescriptorSize, p.robustUniformTexelBufferDescriptorSize,
         p.storageTexelBufferDescriptorSize, p.robustStorageTexelBufferDescriptorSize, p.uniformBufferDescriptorSize,
         p.robustUniformBufferDescriptorSize, p.storageBufferDescriptorSize, p.robustStorageBufferDescriptorSize,
         p.inputAttachmentDescriptorSize, p.accelerationStructureDescriptorSize});
}

// Vulkan forbids naming a pipeline stage whose feature is not enabled, so optional stages enter
// the mask only when the device description reports them. A device with geometry shaders but no
// tessellation, mesh shading or ray tracing gets the base mask plus
// VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT.
VkPipelineStageFlags availableStages(const VeskDeviceInfo& info) {
    VkPipelineStageFlags stages =
        VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT | VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_VERTEX_SHADER_BIT |
        VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
        VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
        VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT | VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT |
        VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT | VK_PIPELINE_STAGE_HOST_BIT | VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT |
        VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
    if (info.tessellationShader)
        stages |=
            VK_PIPELINE_STAGE_TESSELLATION_CONTROL_SHADER_BIT | VK_PIPELINE_STAGE_TESSELLATION_EVALUATION_SHADER_BIT;
    if (info.geometryShader) stages |= VK_PIPELINE_STAGE_GEOMETRY_SHADER_BIT;
    if (info.meshShader) stages |= VK_PIPELINE_STAGE_TASK_SHADER_BIT_EXT | VK_PIPELINE_STAGE_MESH_SHADER_BIT_EXT;
    if (info.rayTracing)
        stages |= VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR | VK_PIPELINE_STAGE_ACCELERATION_STRUCTURE_BUILD_BIT_KHR;
    return stages;
}

// Expects instance, physical, device and families to be set already. It may return early with an
// error, leaving later steps undone; makeDevice then destroys the object.
VeskResult initDevice(Device& device) {
    // Has to come first: vkGetDeviceQueue below, the memory calls and the destroy calls all go
    // through this table.
    volkLoadDeviceTable(&device.vk, device.device);
    device.lost = false;
    // The structures are chained so that a single query fills them: properties points to the
    // descriptor buffer properties, which point to the ray tracing properties. The latter two are
    // members of Device because they are needed after this function ends.
    device.rayTracingProperties = vkStruct<VkPhysicalDeviceRayTracingPipelinePropertiesKHR>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_PROPERTIES_KHR);
    device.descriptorBufferProperties = vkStruct<VkPhysicalDeviceDescriptorBufferPropertiesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_BUFFER_PROPERTIES_EXT, &device.rayTracingProperties);
    auto properties = vkStruct<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2,
                                                            &device.descriptorBufferProperties);
    const std::vector<VkExtensionProperties> extensions = deviceExtensions(device.physical);
    // Structures of extensions the device lacks stay out of the query.
    if (!listsExtension(extensions, "VK_KHR_ray_tracing_pipeline")) device.descriptorBufferProperties.pNext = nullptr;
    vkGetPhysicalDeviceProperties2(device.physical, &properties);
    // The link served only the query. Clearing it leaves a stored structure that does not drag the
    // ray tracing one along.
    device.descriptorBufferProperties.pNext = nullptr;
    device.largestDescriptorSize = largestDescriptorSize(device.descriptorBufferProperties);
    device.copyOffsetAlignment = properties.properties.limits.optimalBufferCopyOffsetAlignment;
    device.copyRowPitchAlignment = properties.properties.limits.optimalBufferCopyRowPitchAlignment;
    // Unlike the two optimal copy alignments above, which Vulkan gives as performance advice,
    // these alignments and ranges are hard limits that buffer descriptors have to respect.
    device.minUniformBufferOffsetAlignment = properties.properties.limits.minUniformBufferOffsetAlignment;
    device.minStorageBufferOffsetAlignment = properties.properties.limits.minStorageBufferOffsetAlignment;
    device.maxUniformBufferRange = properties.properties.limits.maxUniformBufferRange;
    device.maxStorageBufferRange = properties.properties.limits.maxStorageBufferRange;
    device.maxSamplerAnisotropy = properties.properties.limits.maxSamplerAnisotropy;
    VkPhysicalDeviceFeatures offered{};
    vkGetPhysicalDeviceFeatures(device.physical, &offered);
    // What the device offers is also what was enabled: createLogicalDevice passes the queried core
    // features on to vkCreateDevice, and DeviceFeatures::adjust leaves them as they are.
    device.samplerAnisotropy = offered.samplerAnisotropy == VK_TRUE;

    VeskDeviceInfo info{};
    // The fields below come from the description callers also get through getDeviceInfo, so what
    // the device advertises and what the backend relies on agree.
    if (const VeskResult result = describePhysicalDevice(device.physical, &info); result != VESK_SUCCESS) return result;
    device.availableStages = availableStages(info);
    device.meshShading = info.meshShader != 0;
    device.rayTracing = info.rayTracing != 0;
    device.maxPushUniformBuffers = info.maxPushUniformBuffers;
    device.maxPushStorageBuffers = info.maxPushStorageBuffers;
    device.maxPushDescriptors = info.maxPushDescriptors;

    // The allocator is given a pointer to memoryApi and the types read by it, so memoryApi has to
    // be initialised first. memoryApi in turn keeps a pointer to device.vk, so the Device object
    // must not move after this.
    device.memoryApi.init(&device.vk, device.physical, device.device,
                          listsExtension(extensions, "VK_EXT_memory_budget"));
    // bufferImageGranularity matters when buffers and optimally tiled images share a block: Vulkan
    // requires them to be kept apart by that granularity.
    device.memory.init(&device.memoryApi, device.memoryApi.types(), device.instance->memoryBlockSize,
                       device.instance->maxAllocationsPerBlock, device.instance->maxMemoryBlocks,
                       properties.properties.limits.bufferImageGranularity);
    device.scratch.init(kScratchCapacity);
    device.queues.init(kPoolCapacity);
    device.buffers.init(kPoolCapacity);
    device.textures.init(kPoolCapacity);
    device.swapchains.init(kPoolCapacity);
    device.textureViews.init(kPoolCapacity);
    device.semaphores.init(kPoolCapacity);
    device.events.init(kPoolCapacity);
    device.commandAllocators.init(kPoolCapacity);
    device.commandBuffers.init(kPoolCapacity);
    device.samplers.init(kPoolCapacity);
    device.shaders.init(kPoolCapacity);
    device.setLayouts.init(kPoolCapacity);
    device.pipelineLayouts.init(kPoolCapacity);
    device.graphicsPipelines.init(kPoolCapacity);
    device.computePipelines.init(kPoolCapacity);
    device.heaps.init(kPoolCapacity);
    device.descriptorSets.init(kPoolCapacity);
    device.structures.init(kPoolCapacity);
    device.rayTracingPipelines.init(kPoolCapacity);
    device.bindingTables.init(kPoolCapacity);
    // Decided by the extension alone and kept apart from rayTracing, since a device can list
    // acceleration structures without ray tracing pipelines.
    device.accelerationStructures = listsExtension(extensions, "VK_KHR_acceleration_structure");

    // Handles are stored in index order, so queueHandles[type][i] is queue i of that type's
    // family. The counts are the ones createLogicalDevice requested; asking for a queue beyond
    // them would be invalid. A type with no family has to have a count of 0, because its index of
    // -1 would turn into 4294967295 in the cast below.
    for (uint32_t type = 0; type < VESK_DEVICE_ENGINE_TYPE_COUNT; ++type) {
        for (uint32_t index = 0; index < device.families.count[type]; ++index) {
            const uint32_t family = static_cast<uint32_t>(device.families.index[type]);
            VkQueue queue = VK_NULL_HANDLE;
            device.vk.vkGetDeviceQueue(device.device, family, index, &queue);
            const uint32_t handle = device.queues.insert({queue, family});
            // A handle of 0 means the pool could not take the record. Queues inserted so far need
            // no cleanup here: a VkQueue belongs to its VkDevice, and the pool is released by
            // destroyDevice.
            if (handle == 0) return VESK_ERROR_OUT_OF_MEMORY;
            device.queueHandles[type].push_back(handle);
        }
    }
    return VESK_SUCCESS;
}

}  // namespace

// bestScore starts at 0 and has to be exceeded, so a device that scores 0 is never chosen. Scores
// of 0, 5 and 3 give index 1; scores of 0 and 0 give -1.
int pickBestDevice(uint32_t preference, const std::vector<VeskDeviceInfo>& devices) {
    int best = -1;
    uint32_t bestScore = 0;
    for (size_t i = 0; i < devices.size(); ++i) {
        const uint32_t score = scorePhysicalDevice(preference, devices[i]);
        if (score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

// The create info only points at the local vectors and the features object, so these have to stay
// alive and unmoved until vkCreateDevice returns.
VeskResult createLogicalDevice(VkPhysicalDevice physical, const QueueFamilies& families, VkDevice* device) {
    const std::vector<VkExtensionProperties> extensions = deviceExtensions(physical);
    if (extensions.empty()) return VESK_ERROR_BACKEND;
    std::vector<std::string_view> listed;
    // These views point into the extensionName arrays inside extensions, which therefore must not
    // be changed while listed is in use.
    for (const VkExtensionProperties& extension : extensions) listed.emplace_back(extension.extensionName);
    const std::vector<std::string_view> enabled = enabledDeviceExtensions(listed);

    DeviceFeatures features;
    // One chain is used twice: the query writes into it what the device supports, and
    // vkCreateDevice then reads it as what to enable. So link has to come before the query, and
    // adjust after it, or the query would overwrite the adjustments.
    features.link(enabled);
    vkGetPhysicalDeviceFeatures2(physical, &features.core);
    if (!features.hasRequired()) return VESK_ERROR_NOT_SUPPORTED;
    features.adjust();

    // One array of equal priorities serves all families. It grows to the largest count and never
    // shrinks: counts of 1, 4 and 2 leave four entries, and each family reads its queueCount
    // entries from the front. It has to reach its final size before data() is taken below.
    std::vector<float> priorities;
    for (uint32_t count : families.count) priorities.resize(std::max<size_t>(priorities.size(), count), 1.0f);
    std::vector<VkDeviceQueueCreateInfo> queues;
    for (size_t type = 0; type < families.index.size(); ++type) {
        // A negative index marks an engine type for which no family was found. The types that
        // remain need distinct families, as Vulkan does not accept two ordinary create infos for
        // the same family.
        if (families.index[type] < 0) continue;
        auto queue = vkStruct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
        queue.queueFamilyIndex = static_cast<uint32_t>(families.index[type]);
        queue.queueCount = families.count[type];
        queue.pQueuePriorities = priorities.data();
        queues.push_back(queue);
    }
    std::vector<const char*> names;
    // A string_view need not end in a zero byte, but these do: enabledDeviceExtensions returns
    // views of whole string literals, not of the names the driver listed.
    for (std::string_view name : enabled) names.push_back(name.data());

    // The core features travel through pNext, so pEnabledFeatures is not set; Vulkan forbids
    // giving both.
    auto info = vkStruct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO, &features.core);
    info.queueCreateInfoCount = static_cast<uint32_t>(queues.size());
    info.pQueueCreateInfos = queues.data();
    info.enabledExtensionCount = static_cast<uint32_t>(names.size());
    info.ppEnabledExtensionNames = names.data();
    return vkCreateDevice(physical, &info, nullptr, device) == VK_SUCCESS ? VESK_SUCCESS : VESK_ERROR_BACKEND;
}

// Owns the logical device until it is stored in the Device object, after which destroyDevice takes
// care of it. The output is written only on success. The device keeps a pointer to the instance,
// so the instance has to outlive it.
VeskResult makeDevice(Instance& instance, VkPhysicalDevice physical, VeskDevice** out) {
    const QueueFamilies families = pickQueueFamilies(queueFamilyTraits(physical));
    VkDevice logical = VK_NULL_HANDLE;
    if (const VeskResult result = createLogicalDevice(physical, families, &logical); result != VESK_SUCCESS)
        return result;
    Device* device = new (std::nothrow) Device;
    if (device == nullptr) {
        // Uses the global entry point because the device's own function table is not loaded until
        // initDevice.
        vkDestroyDevice(logical, nullptr);
        return VESK_ERROR_OUT_OF_MEMORY;
    }
    // These fields are set before initDevice, which reads the instance, both Vulkan handles and
    // the families; ops is needed for the failure path below.
    device->ops = &deviceOps;
    device->instance = &instance;
    device->physical = physical;
    device->device = logical;
    device->families = families;
    if (const VeskResult result = initDevice(*device); result != VESK_SUCCESS) {
        // This also deletes the object, so device must not be touched afterwards.
        device->ops->destroyDevice(device);
        return result;
    }
    *out = device;
    return VESK_SUCCESS;
}

}  // namespace vesk::vulkan

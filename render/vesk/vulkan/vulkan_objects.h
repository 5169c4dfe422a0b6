// The Vulkan backend's instance and device objects and the records of their pools.
#pragma once

#include <array>
#include <vector>

#include "render/vesk/handle_pool.h"
#include "render/vesk/linear_allocator.h"
#include "render/vesk/memory_allocator.h"
#include "render/vesk/offset_allocator.h"
#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/device_memory.h"
#include "render/vesk/vulkan/queue_families.h"
#include "render/vesk/vulkan/vulkan_api.h"

namespace vesk::vulkan {

struct Instance : VeskInstance {
    VeskMessageCallback callback = nullptr;
    void* userData = nullptr;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    uint32_t memoryBlockSize = 0;
    uint32_t maxAllocationsPerBlock = 0;
    uint32_t maxMemoryBlocks = 0;
    uint32_t flags = 0;
    VkInstance instance = VK_NULL_HANDLE;
    TypedPool<VkSurfaceKHR> surfaces;
};

struct QueueRecord {
    VkQueue queue;
    uint32_t family;
};

struct BufferRecord {
    VkBuffer buffer;
    uint32_t mapCount;
    VeskAllocation allocation;
    VkDeviceAddress address;
    uint32_t usage;
    uint64_t size;
};

struct TextureRecord {
    VkImage image;
    uint32_t width, height, depth, mipLevels, arrayLayers;
    VeskAllocation allocation;
    VkImageType imageType;
    VkImageAspectFlags aspect;
    uint32_t usage;
    uint32_t format;
    bool swapchainImage;
    uint32_t sampleCountLog2;
};

struct TextureViewRecord {
    VkImageView view;
    VkImage image;
    uint32_t width, height, layers;
    VkImageAspectFlags aspect;
    uint32_t format;
    bool swapchainImage;
};

struct SwapchainImage {
    VeskHandle texture;
    VeskHandle view;
    VkSemaphore acquired;
    VkSemaphore presentable;
};

// Its images are owned through a pointer: pool records are plain bytes.
struct SwapchainRecord {
    VkSwapchainKHR swapchain;
    VeskHandle queue;
    SwapchainImage* images;
    uint32_t imageCount;
    uint32_t currentImage;
    uint32_t ring;
};

struct CommandBufferRecord {
    VkCommandBuffer buffer;
    VeskHandle pipelineLayout;
    VkDeviceAddress shaderBindingTable[3];
    uint32_t passState;  // 0 none, 1 graphics, 2 compute, 3 ray tracing, 4 copy, 5 acceleration structures
    VeskHandle allocator;
    uint32_t shaderBindingTableCounts[3];  // records in each region set last
};

struct CommandAllocatorRecord {
    VkCommandPool pool;
};

struct DescriptorBindingRecord {
    uint32_t binding;
    VkDescriptorType type;
    uint32_t count;
    VkShaderStageFlags stages;
};

// Its bindings are owned through a pointer: pool records are plain bytes.
struct DescriptorSetLayoutRecord {
    VkDescriptorSetLayout layout;
    uint32_t sizeUnits;
    uint32_t bindingCount;
    DescriptorBindingRecord* bindings;  // sorted by binding number
    uint64_t* offsets;                  // byte offset of each binding inside a set
    uint32_t flags;
};

struct PipelineLayoutRecord {
    VkPipelineLayout layout;
    uint32_t pushDescriptorSet;  // kNoPushSet when absent
    VeskHandle pushSetLayout;    // 0 when absent
};

inline constexpr uint32_t kNoPushSet = UINT32_MAX;

// Its range allocator is owned through a pointer: pool records are plain bytes.
struct DescriptorHeapRecord {
    VkBuffer buffer;
    VkBufferUsageFlags usage;
    uint8_t* mapped;
    OffsetAllocator* units;
    VeskAllocation allocation;
    VkDeviceAddress address;
};

struct DescriptorSetRecord {
    VeskHandle layout;
    VeskHandle heap;
    uint32_t offsetUnits;
    uint32_t node;                    // OffsetAllocator::kNone for push layouts
    VeskDescriptorWrite* pushWrites;  // push layouts: one per binding, in binding order
};

struct AccelerationStructureRecord {
    VkBuffer buffer;
    VeskAllocation allocation;
    VkAccelerationStructureKHR structure;
    VkDeviceAddress address;
    uint32_t type;  // 0 bottom level, 1 top level
    uint64_t size;
    bool built;
    uint32_t buildFlags;  // of the build that filled it
    uint64_t buildShape;  // digest of that build's geometries and counts, which an update keeps
};

// Its group handles are owned through a pointer: pool records are plain bytes.
struct RayTracingPipelineRecord {
    VkPipeline pipeline;
    uint32_t rayGenerationCount, missCount, hitGroupCount;
    uint8_t* groupHandles;  // one handle per group: ray generation, then miss, then hit groups
};

struct ShaderBindingTableRecord {
    VkDeviceAddress regions[3];  // ray generation, miss, hit groups; 0 for an empty region
    VkBuffer buffer;
    VkDeviceAddress address;  // of the table's first record, aligned for shader-group bases
    uint64_t capacity;
    uint8_t* mapped;  // at the first record
    uint32_t counts[3];
    VeskHandle pipeline;
    VeskAllocation allocation;
};

struct Device : VeskDevice {
    Instance* instance = nullptr;
    VolkDeviceTable vk{};
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    bool lost = false;
    bool accelerationStructures = false;
    bool meshShading = false;  // task and mesh shaders both enabled
    bool rayTracing = false;   // ray-tracing pipelines and acceleration structures both enabled
    VkPhysicalDeviceRayTracingPipelinePropertiesKHR rayTracingProperties{};
    VkPhysicalDeviceDescriptorBufferPropertiesEXT descriptorBufferProperties{};
    uint64_t largestDescriptorSize = 0;
    uint64_t copyOffsetAlignment = 1;
    uint64_t copyRowPitchAlignment = 1;
    VkPipelineStageFlags availableStages = 0;
    uint32_t maxPushUniformBuffers = 0;
    uint32_t maxPushStorageBuffers = 0;
    uint32_t maxPushDescriptors = 0;
    uint64_t minUniformBufferOffsetAlignment = 1;
    uint64_t minStorageBufferOffsetAlignment = 1;
    uint64_t maxUniformBufferRange = 0;
    uint64_t maxStorageBufferRange = 0;
    bool samplerAnisotropy = false;  // enabled whenever the device offers it
    float maxSamplerAnisotropy = 1.0f;
    QueueFamilies families;
    std::array<std::vector<VeskHandle>, VESK_DEVICE_ENGINE_TYPE_COUNT> queueHandles;
    LinearAllocator scratch;
    DeviceMemory memoryApi;
    MemoryAllocator memory;
    TypedPool<QueueRecord> queues;
    TypedPool<BufferRecord> buffers;
    TypedPool<TextureRecord> textures;
    TypedPool<TextureViewRecord> textureViews;
    TypedPool<VkSemaphore> semaphores;
    TypedPool<VkEvent> events;
    TypedPool<SwapchainRecord> swapchains;
    TypedPool<CommandAllocatorRecord> commandAllocators;
    TypedPool<CommandBufferRecord> commandBuffers;
    TypedPool<VkSampler> samplers;
    TypedPool<VkShaderModule> shaders;
    TypedPool<DescriptorSetLayoutRecord> setLayouts;
    TypedPool<PipelineLayoutRecord> pipelineLayouts;
    TypedPool<VkPipeline> graphicsPipelines;
    TypedPool<VkPipeline> computePipelines;
    TypedPool<DescriptorHeapRecord> heaps;
    TypedPool<DescriptorSetRecord> descriptorSets;
    TypedPool<AccelerationStructureRecord> structures;
    TypedPool<RayTracingPipelineRecord> rayTracingPipelines;
    TypedPool<ShaderBindingTableRecord> bindingTables;
};

// Puts a new object's record into its pool and writes its handle; when the pool cannot grow the
// object is undone and 11 returned.
template <class T, class Undo>
VeskResult keepRecord(TypedPool<T>& pool, const T& record, VeskHandle* out, Undo&& undo) {
    const uint32_t handle = pool.insert(record);
    if (handle == 0) {
        undo();
        return VESK_ERROR_OUT_OF_MEMORY;
    }
    *out = handle;
    return VESK_SUCCESS;
}

// Releases a live handle, then destroys its object from the record kept; 24 when not live.
template <class T, class Destroy>
VeskResult releaseRecord(TypedPool<T>& pool, VeskHandle handle, Destroy&& destroy) {
    const T* found = pool.lookup(handle);
    if (found == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const T record = *found;
    pool.release(handle);
    destroy(record);
    return VESK_SUCCESS;
}

}  // namespace vesk::vulkan

/*
 * Turns what the Vulkan driver reports about a physical device into one VeskDeviceInfo, and turns
 * that record into a number for ranking devices. describePhysicalDevice lists the extensions
 * first, because the list decides which extension structures join the feature query and the
 * property query; the answers then fill the record. Queue counts take a separate path, from the
 * family traits through pickQueueFamilies. scorePhysicalDevice makes no Vulkan call and reads only
 * the record, so the record has to be filled before it is scored.
 */
#include "render/vesk/vulkan/physical_device.h"

#include <algorithm>
#include <cstring>

namespace vesk::vulkan {

std::vector<VkExtensionProperties> deviceExtensions(VkPhysicalDevice physical) {
    std::vector<VkExtensionProperties> extensions;
    // The callable has Vulkan's two-call shape, a count pointer and an output array, so that
    // listed can fill the vector through it. The null layer name asks for extensions of the driver
    // and of implicitly enabled layers.
    listed(
        [&](uint32_t* count, VkExtensionProperties* out) {
            return vkEnumerateDeviceExtensionProperties(physical, nullptr, count, out);
        },
        &extensions);
    return extensions;
}

// Compares whole names, case included, so a prefix of a listed name does not match. An empty list
// gives false.
bool listsExtension(const std::vector<VkExtensionProperties>& extensions, std::string_view name) {
    return std::any_of(extensions.begin(), extensions.end(),
                       [name](const VkExtensionProperties& e) { return name == e.extensionName; });
}

std::vector<QueueFamilyTraits> queueFamilyTraits(VkPhysicalDevice physical) {
    uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
    std::vector<QueueFamilyTraits> traits;
    // The position in the result is the Vulkan queue family index, so families must stay in the
    // reported order and none may be skipped. The loop bound is count as the second call left it,
    // the number of entries really written.
    for (uint32_t i = 0; i < count; ++i) traits.push_back({families[i].queueFlags, families[i].queueCount});
    return traits;
}

// Virtual GPUs, and any value without a case here, become VESK_DEVICE_TYPE_OTHER, which earns no
// type points in scorePhysicalDevice.
uint32_t veskDeviceType(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
            return VESK_DEVICE_TYPE_DISCRETE;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
            return VESK_DEVICE_TYPE_INTEGRATED;
        case VK_PHYSICAL_DEVICE_TYPE_CPU:
            return VESK_DEVICE_TYPE_CPU;
        default:
            return VESK_DEVICE_TYPE_OTHER;
    }
}

namespace {

// Appends a structure to a query chain.
template <class T>
void chain(void**& tail, T& structure) {
    *tail = &structure;
    // The tail moves to the new structure's own pNext, so the next call links behind it instead of
    // overwriting this link. The chain holds plain addresses: every structure must stay in place
    // until the query has run.
    tail = &structure.pNext;
}

}  // namespace

VeskResult describePhysicalDevice(VkPhysicalDevice physical, VeskDeviceInfo* info) {
    const std::vector<VkExtensionProperties> extensions = deviceExtensions(physical);
    // This return comes before the first write, so the record is untouched on failure.
    if (extensions.empty()) return VESK_ERROR_BACKEND;
    const bool hasAccelerationStructure = listsExtension(extensions, "VK_KHR_acceleration_structure");
    const bool hasRayTracing = listsExtension(extensions, "VK_KHR_ray_tracing_pipeline");
    const bool hasMesh = listsExtension(extensions, "VK_EXT_mesh_shader");
    const bool hasDescriptorBuffer = listsExtension(extensions, "VK_EXT_descriptor_buffer");
    const bool hasPush = listsExtension(extensions, "VK_KHR_push_descriptor");

    auto features = vkStruct<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
    auto accelerationFeatures = vkStruct<VkPhysicalDeviceAccelerationStructureFeaturesKHR>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR);
    auto rayFeatures = vkStruct<VkPhysicalDeviceRayTracingPipelineFeaturesKHR>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_FEATURES_KHR);
    auto meshFeatures =
        vkStruct<VkPhysicalDeviceMeshShaderFeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MESH_SHADER_FEATURES_EXT);
    auto descriptorFeatures = vkStruct<VkPhysicalDeviceDescriptorBufferFeaturesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_BUFFER_FEATURES_EXT);
    // Only structures of listed extensions are chained. The driver does not write to the others,
    // so they keep what vkStruct gave them, and the code below still reads them without asking
    // again whether the extension exists.
    void** featureTail = &features.pNext;
    if (hasAccelerationStructure) chain(featureTail, accelerationFeatures);
    if (hasRayTracing) chain(featureTail, rayFeatures);
    if (hasMesh) chain(featureTail, meshFeatures);
    if (hasDescriptorBuffer) chain(featureTail, descriptorFeatures);
    vkGetPhysicalDeviceFeatures2(physical, &features);

    auto properties = vkStruct<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
    auto maintenance3 =
        vkStruct<VkPhysicalDeviceMaintenance3Properties>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_3_PROPERTIES);
    auto rayProperties = vkStruct<VkPhysicalDeviceRayTracingPipelinePropertiesKHR>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_PROPERTIES_KHR);
    auto descriptorProperties = vkStruct<VkPhysicalDeviceDescriptorBufferPropertiesEXT>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_BUFFER_PROPERTIES_EXT);
    auto pushProperties = vkStruct<VkPhysicalDevicePushDescriptorPropertiesKHR>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PUSH_DESCRIPTOR_PROPERTIES_KHR);
    void** propertyTail = &properties.pNext;
    // Chained without an extension test, unlike the three after it: maintenance3 has been core
    // since Vulkan 1.1, as has the properties2 query itself.
    chain(propertyTail, maintenance3);
    if (hasRayTracing) chain(propertyTail, rayProperties);
    if (hasDescriptorBuffer) chain(propertyTail, descriptorProperties);
    if (hasPush) chain(propertyTail, pushProperties);
    vkGetPhysicalDeviceProperties2(physical, &properties);

    const VkPhysicalDeviceProperties& p = properties.properties;
    const VkPhysicalDeviceLimits& limits = p.limits;
    const VkPhysicalDeviceFeatures& core = features.features;
    // The size comes from the destination, so the record's name array must not be longer than
    // Vulkan's deviceName.
    std::memcpy(info->name, p.deviceName, sizeof info->name);
    info->api = VESK_API_VULKAN;
    info->type = veskDeviceType(p.deviceType);
    info->driverVersion = p.driverVersion;
    info->vendorId = p.vendorID;
    info->deviceId = p.deviceID;
    const QueueFamilies families = pickQueueFamilies(queueFamilyTraits(physical));
    // Copies one count per entry of families.count, so the record's queueCount array needs at
    // least that many elements.
    std::copy(families.count.begin(), families.count.end(), info->queueCount);
    info->tessellationShader = core.tessellationShader ? 1 : 0;
    info->geometryShader = core.geometryShader ? 1 : 0;
    info->baselineFeature = 1;
    // Both stages are required: a device with mesh shaders but no task shaders reports 0.
    info->meshShader = meshFeatures.taskShader && meshFeatures.meshShader ? 1 : 0;
    // Ray tracing pipelines trace against acceleration structures, so one feature without the
    // other reports 0.
    info->rayTracing = rayFeatures.rayTracingPipeline && accelerationFeatures.accelerationStructure ? 1 : 0;
    info->textureCompressionEtc2 = core.textureCompressionETC2 ? 1 : 0;
    info->textureCompressionAstcLdr = core.textureCompressionASTC_LDR ? 1 : 0;
    info->textureCompressionBc = core.textureCompressionBC ? 1 : 0;
    info->maxImageDimension1D = limits.maxImageDimension1D;
    info->maxImageDimension2D = limits.maxImageDimension2D;
    info->maxImageDimension3D = limits.maxImageDimension3D;
    info->maxImageArrayLayers = limits.maxImageArrayLayers;
    info->maxMemoryAllocationSize = maintenance3.maxMemoryAllocationSize;
    info->minUniformBufferOffsetAlignment = limits.minUniformBufferOffsetAlignment;
    info->minStorageBufferOffsetAlignment = limits.minStorageBufferOffsetAlignment;
    info->maxBoundDescriptorSets = limits.maxBoundDescriptorSets;
    // Push descriptors count only if they work together with descriptor buffers and need no buffer
    // of their own behind them. Otherwise the three push fields are not written and keep the
    // caller's zeros.
    if (descriptorFeatures.descriptorBufferPushDescriptors && descriptorProperties.bufferlessPushDescriptors) {
        const uint32_t push = pushProperties.maxPushDescriptors;
        // The tightest of three limits wins, since a push set is bound by the push limit, the
        // per-stage limit and the per-set limit at once. With 32 push descriptors, 15 uniform
        // buffers per stage and 90 per set, the result is 15.
        info->maxPushUniformBuffers =
            std::min({push, limits.maxPerStageDescriptorUniformBuffers, limits.maxDescriptorSetUniformBuffers});
        info->maxPushStorageBuffers =
            std::min({push, limits.maxPerStageDescriptorStorageBuffers, limits.maxDescriptorSetStorageBuffers});
        info->maxPushDescriptors = push;
    }
    info->maxUniformBufferRange = limits.maxUniformBufferRange;
    info->maxStorageBufferRange = limits.maxStorageBufferRange;
    info->maxVertexInputBindings = limits.maxVertexInputBindings;
    info->maxVertexInputAttributes = limits.maxVertexInputAttributes;
    info->maxVertexInputBindingStride = limits.maxVertexInputBindingStride;
    info->maxFragmentOutputAttachments = limits.maxFragmentOutputAttachments;
    info->maxComputeSharedMemorySize = limits.maxComputeSharedMemorySize;
    std::copy(std::begin(limits.maxComputeWorkGroupCount), std::end(limits.maxComputeWorkGroupCount),
              info->maxComputeWorkGroupCount);
    info->maxComputeWorkGroupInvocations = limits.maxComputeWorkGroupInvocations;
    std::copy(std::begin(limits.maxComputeWorkGroupSize), std::end(limits.maxComputeWorkGroupSize),
              info->maxComputeWorkGroupSize);
    info->maxRayRecursionDepth = rayProperties.maxRayRecursionDepth;
    info->maxRayHitAttributeSize = rayProperties.maxRayHitAttributeSize;
    return VESK_SUCCESS;
}

uint32_t scorePhysicalDevice(uint32_t preference, const VeskDeviceInfo& info) {
    uint32_t typeScore = 0;
    const bool lowPower = preference == VESK_DEVICE_PREFERENCE_LOW_POWER;
    // The preference only swaps the points of the two GPU kinds; CPU and other devices stay at 0
    // either way.
    if (info.type == VESK_DEVICE_TYPE_DISCRETE) typeScore = lowPower ? 100 : 1000;
    if (info.type == VESK_DEVICE_TYPE_INTEGRATED) typeScore = lowPower ? 1000 : 100;
    // With flags of 0 or 1 the features add at most 10 * 3 + 1 + 1 = 32, less than any gap between
    // type scores, so they only decide between devices of equal type points. Under low power, a
    // discrete GPU with everything gets 132 and an integrated one with just the baseline gets
    // 1010.
    return typeScore + 10 * (info.baselineFeature + info.meshShader + info.rayTracing) + info.geometryShader +
           info.tessellationShader;
}

}  // namespace vesk::vulkan

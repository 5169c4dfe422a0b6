// The feature structures a Vesk device is made with, and the optional extensions that bring them.
#pragma once

#include <string_view>
#include <vector>

#include "render/vesk/vulkan/vulkan_api.h"

namespace vesk::vulkan {

struct DeviceFeatures {
    VkPhysicalDeviceFeatures2 core = vkStruct<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
    VkPhysicalDeviceShaderDrawParametersFeatures drawParameters =
        vkStruct<VkPhysicalDeviceShaderDrawParametersFeatures>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SHADER_DRAW_PARAMETERS_FEATURES);
    VkPhysicalDeviceMaintenance4Features maintenance4 =
        vkStruct<VkPhysicalDeviceMaintenance4Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MAINTENANCE_4_FEATURES);
    VkPhysicalDeviceDynamicRenderingFeatures dynamicRendering = vkStruct<VkPhysicalDeviceDynamicRenderingFeatures>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DYNAMIC_RENDERING_FEATURES);
    VkPhysicalDeviceAccelerationStructureFeaturesKHR accelerationStructure =
        vkStruct<VkPhysicalDeviceAccelerationStructureFeaturesKHR>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR);
    VkPhysicalDeviceBufferDeviceAddressFeatures bufferDeviceAddress =
        vkStruct<VkPhysicalDeviceBufferDeviceAddressFeatures>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES);
    VkPhysicalDeviceRayTracingPipelineFeaturesKHR rayTracingPipeline =
        vkStruct<VkPhysicalDeviceRayTracingPipelineFeaturesKHR>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_FEATURES_KHR);
    VkPhysicalDeviceRayTracingMaintenance1FeaturesKHR rayTracingMaintenance1 =
        vkStruct<VkPhysicalDeviceRayTracingMaintenance1FeaturesKHR>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_MAINTENANCE_1_FEATURES_KHR);
    VkPhysicalDeviceMeshShaderFeaturesEXT meshShader =
        vkStruct<VkPhysicalDeviceMeshShaderFeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MESH_SHADER_FEATURES_EXT);
    VkPhysicalDeviceTimelineSemaphoreFeatures timelineSemaphore = vkStruct<VkPhysicalDeviceTimelineSemaphoreFeatures>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_TIMELINE_SEMAPHORE_FEATURES);
    VkPhysicalDeviceDescriptorBufferFeaturesEXT descriptorBuffer =
        vkStruct<VkPhysicalDeviceDescriptorBufferFeaturesEXT>(
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_BUFFER_FEATURES_EXT);
    VkPhysicalDeviceFaultFeaturesEXT deviceFault =
        vkStruct<VkPhysicalDeviceFaultFeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FAULT_FEATURES_EXT);

    DeviceFeatures() = default;
    DeviceFeatures(const DeviceFeatures&) = delete;
    DeviceFeatures& operator=(const DeviceFeatures&) = delete;

    // Chains the core and draw-parameter structures and the structures of the listed extensions.
    void link(const std::vector<std::string_view>& enabledExtensions);
    // Dynamic rendering, descriptor buffers and buffer device addresses are all reported.
    bool hasRequired() const;
    // Turns off what is never enabled: mesh shading without task shading, multiview and
    // shading-rate mesh shading, vendor fault binaries.
    void adjust();
};

// "VK_KHR_swapchain" and then each optional extension the device lists, in the fixed order.
std::vector<std::string_view> enabledDeviceExtensions(const std::vector<std::string_view>& listed);

}  // namespace vesk::vulkan

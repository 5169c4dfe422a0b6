/*
 * Decides which device extensions to enable and builds the matching chain of feature structures.
 * One fixed table drives both: enabledDeviceExtensions filters it by what the device lists, and
 * link walks it again to chain the structures of the enabled names. The caller then queries
 * features into the chain, checks hasRequired and calls adjust before creating the device.
 */
#include "render/vesk/vulkan/device_features.h"

#include <algorithm>
#include <array>

namespace vesk::vulkan {

namespace {

struct OptionalExtension {
    std::string_view name;
    // The feature structure it brings, or none.
    void* (*structure)(DeviceFeatures&);
};

// Turns a member pointer into an ordinary function, so the constexpr table can name a member
// before any DeviceFeatures object exists.
template <auto Member>
void* featuresOf(DeviceFeatures& features) {
    return &(features.*Member);
}

constexpr std::array<OptionalExtension, 17> optionalExtensions{{
    {"VK_KHR_maintenance4", &featuresOf<&DeviceFeatures::maintenance4>},
    {"VK_KHR_dynamic_rendering", &featuresOf<&DeviceFeatures::dynamicRendering>},
    {"VK_KHR_depth_stencil_resolve", nullptr},
    {"VK_KHR_create_renderpass2", nullptr},
    {"VK_KHR_acceleration_structure", &featuresOf<&DeviceFeatures::accelerationStructure>},
    {"VK_KHR_deferred_host_operations", nullptr},
    {"VK_EXT_descriptor_indexing", nullptr},
    {"VK_KHR_buffer_device_address", &featuresOf<&DeviceFeatures::bufferDeviceAddress>},
    {"VK_KHR_ray_tracing_pipeline", &featuresOf<&DeviceFeatures::rayTracingPipeline>},
    {"VK_KHR_spirv_1_4", nullptr},
    {"VK_KHR_shader_float_controls", nullptr},
    {"VK_KHR_ray_tracing_maintenance1", &featuresOf<&DeviceFeatures::rayTracingMaintenance1>},
    {"VK_EXT_mesh_shader", &featuresOf<&DeviceFeatures::meshShader>},
    {"VK_KHR_timeline_semaphore", &featuresOf<&DeviceFeatures::timelineSemaphore>},
    {"VK_EXT_descriptor_buffer", &featuresOf<&DeviceFeatures::descriptorBuffer>},
    {"VK_KHR_push_descriptor", nullptr},
    {"VK_EXT_device_fault", &featuresOf<&DeviceFeatures::deviceFault>},
}};

bool contains(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string_view> enabledDeviceExtensions(const std::vector<std::string_view>& listed) {
    // The swapchain extension is added without consulting the list; vkCreateDevice refuses a
    // device that lacks it.
    std::vector<std::string_view> enabled{"VK_KHR_swapchain"};
    for (const OptionalExtension& extension : optionalExtensions)
        if (contains(listed, extension.name)) enabled.push_back(extension.name);
    return enabled;
}

void DeviceFeatures::link(const std::vector<std::string_view>& enabledExtensions) {
    core.pNext = &drawParameters;
    // tail is the address of the pNext to fill next. With only maintenance4 and descriptor buffers
    // enabled, the chain runs core, drawParameters, maintenance4, descriptorBuffer, null.
    void** tail = &drawParameters.pNext;
    for (const OptionalExtension& extension : optionalExtensions) {
        if (extension.structure == nullptr || !contains(enabledExtensions, extension.name)) continue;
        // Vulkan feature structures all begin with sType and pNext, which is what lets the base
        // type reach the link.
        auto* structure = static_cast<VkBaseOutStructure*>(extension.structure(*this));
        *tail = structure;
        tail = reinterpret_cast<void**>(&structure->pNext);
    }
    *tail = nullptr;
}

bool DeviceFeatures::hasRequired() const {
    return dynamicRendering.dynamicRendering && descriptorBuffer.descriptorBuffer &&
           bufferDeviceAddress.bufferDeviceAddress;
}

void DeviceFeatures::adjust() {
    meshShader.meshShader = meshShader.meshShader && meshShader.taskShader;
    // Vulkan ties these two to the multiview and fragment shading rate features, whose structures
    // are not in the chain.
    meshShader.multiviewMeshShader = VK_FALSE;
    meshShader.primitiveFragmentShadingRateMeshShader = VK_FALSE;
    deviceFault.deviceFaultVendorBinary = VK_FALSE;
}

}  // namespace vesk::vulkan

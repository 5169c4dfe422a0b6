/*
 * Creates pipelines that use mesh shaders instead of vertex input, and records their draws. Both
 * entry points first require the device's mesh shading support. Creation then follows the same
 * path as for ordinary graphics pipelines, sharing their raster state and their pool.
 */
#include "render/vesk/vulkan/mesh_pipelines.h"

#include <vector>

#include "render/vesk/vulkan/pipeline_states.h"

namespace vesk::vulkan {

VeskResult createMeshPipeline(VeskDevice* object, const VeskMeshPipelineDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    // Tested before the arguments, so a device without the feature reports that even for a bad
    // description.
    if (!device.meshShading) return VESK_ERROR_NOT_SUPPORTED;
    // Only the mesh shader is mandatory; the task and fragment handles may be 0. The null test
    // must precede rasterTargetsOf, which dereferences desc.
    if (desc == nullptr || out == nullptr || desc->meshShader == 0 || !validRasterTargets(rasterTargetsOf(*desc)))
        return VESK_ERROR_INVALID_HANDLE;
    const PipelineLayoutRecord* layout = device.pipelineLayouts.lookup(desc->layout);
    if (layout == nullptr) return VESK_ERROR_INVALID_HANDLE;
    const ShaderStage given[3] = {
        {desc->taskShader, desc->taskEntry, VK_SHADER_STAGE_TASK_BIT_EXT},
        {desc->meshShader, desc->meshEntry, VK_SHADER_STAGE_MESH_BIT_EXT},
        {desc->fragmentShader, desc->fragmentEntry, VK_SHADER_STAGE_FRAGMENT_BIT},
    };
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    if (!shaderStages(device, given, 3, &stages)) return VESK_ERROR_INVALID_HANDLE;

    // Vertex input, assembly and tessellation are not set here, since Vulkan does not use them
    // with a mesh shader. The object must live until the pipeline has been created.
    PipelineStates shared(rasterTargetsOf(*desc));
    auto info = vkStruct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    shared.apply(info);
    info.stageCount = static_cast<uint32_t>(stages.size());
    info.pStages = stages.data();
    info.layout = layout->layout;
    return keepGraphicsPipeline(device, info, out);
}

VeskResult cmdDrawMeshTasks(VeskDevice* object, VeskHandle handle, uint32_t x, uint32_t y, uint32_t z) {
    Device& device = *static_cast<Device*>(object);
    // Without mesh shading the device has no such command to record.
    if (!device.meshShading) return VESK_ERROR_NOT_SUPPORTED;
    const CommandBufferRecord* record = device.commandBuffers.lookup(handle);
    if (record == nullptr) return VESK_ERROR_INVALID_HANDLE;
    // Launches x * y * z workgroups, so 4, 2, 1 starts 8: of the task shader if the pipeline has
    // one, otherwise of the mesh shader.
    device.vk.vkCmdDrawMeshTasksEXT(record->buffer, x, y, z);
    return VESK_SUCCESS;
}

}  // namespace vesk::vulkan

/*
 * Builds graphics pipelines from plain numeric descriptions. A description is checked in full
 * first, because the code that follows indexes tables and reads arrays with its numbers unchecked.
 * Shader stages, vertex input, assembly and tessellation are then assembled in local structures,
 * joined with the raster state that mesh pipelines also use, and handed to keepGraphicsPipeline.
 * Those locals are linked by pointer and so have to stay alive and in place until that call
 * returns.
 */
#include "render/vesk/vulkan/graphics_pipelines.h"

#include <array>
#include <vector>

#include "render/vesk/vulkan/pipeline_states.h"

namespace vesk::vulkan {

namespace {

// Indexed by the format number of a vertex attribute, so the order is part of the interface: 1 is
// VK_FORMAT_R8G8_UNORM and 27 is VK_FORMAT_R32G32B32_SFLOAT. Inserting or moving an entry would
// change the meaning of existing descriptions.
constexpr std::array<VkFormat, 32> vertexFormats{
    VK_FORMAT_UNDEFINED,
    VK_FORMAT_R8G8_UNORM,
    VK_FORMAT_R8G8_SNORM,
    VK_FORMAT_R8G8_UINT,
    VK_FORMAT_R8G8_SINT,
    VK_FORMAT_R8G8B8A8_UNORM,
    VK_FORMAT_R8G8B8A8_SNORM,
    VK_FORMAT_R8G8B8A8_UINT,
    VK_FORMAT_R8G8B8A8_SINT,
    VK_FORMAT_R16G16_UNORM,
    VK_FORMAT_R16G16_SNORM,
    VK_FORMAT_R16G16_UINT,
    VK_FORMAT_R16G16_SINT,
    VK_FORMAT_R16G16_SFLOAT,
    VK_FORMAT_R16G16B16A16_UNORM,
    VK_FORMAT_R16G16B16A16_SNORM,
    VK_FORMAT_R16G16B16A16_UINT,
    VK_FORMAT_R16G16B16A16_SINT,
    VK_FORMAT_R16G16B16A16_SFLOAT,
    VK_FORMAT_R32_UINT,
    VK_FORMAT_R32_SINT,
    VK_FORMAT_R32_SFLOAT,
    VK_FORMAT_R32G32_UINT,
    VK_FORMAT_R32G32_SINT,
    VK_FORMAT_R32G32_SFLOAT,
    VK_FORMAT_R32G32B32_UINT,
    VK_FORMAT_R32G32B32_SINT,
    VK_FORMAT_R32G32B32_SFLOAT,
    VK_FORMAT_R32G32B32A32_UINT,
    VK_FORMAT_R32G32B32A32_SINT,
    VK_FORMAT_R32G32B32A32_SFLOAT,
    VK_FORMAT_A2R10G10B10_UNORM_PACK32,
};

// Indexed by the topology number. Numbers 5 and 6 both give a patch list and differ only in the
// control points taken from the next table.
constexpr VkPrimitiveTopology topologies[7] = {
    VK_PRIMITIVE_TOPOLOGY_POINT_LIST,    VK_PRIMITIVE_TOPOLOGY_LINE_LIST,      VK_PRIMITIVE_TOPOLOGY_LINE_STRIP,
    VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP, VK_PRIMITIVE_TOPOLOGY_PATCH_LIST,
    VK_PRIMITIVE_TOPOLOGY_PATCH_LIST};
// Patch sizes of the two patch-list topologies: triangles and quads.
constexpr uint32_t patchControlPoints[2] = {3, 4};

// Every number of the description inside its table, so that Vulkan never sees a bad one.
bool validDescription(const VeskGraphicsPipelineDesc& desc) {
    // The topology bound protects the lookup in topologies during creation. A null stream array is
    // accepted only with a count of 0.
    if (desc.topology > 6 || !validRasterTargets(rasterTargetsOf(desc)) ||
        (desc.vertexStreamCount > 0 && desc.vertexStreams == nullptr))
        return false;
    for (uint32_t s = 0; s < desc.vertexStreamCount; ++s) {
        const VeskVertexStream& stream = desc.vertexStreams[s];
        // Input rate 0 advances per vertex and 1 per instance.
        if (stream.inputRate > 1 || (stream.attributeCount > 0 && stream.attributes == nullptr)) return false;
        // Format 0 and numbers past the table both translate to VK_FORMAT_UNDEFINED, so one
        // comparison refuses both.
        for (uint32_t a = 0; a < stream.attributeCount; ++a)
            if (vulkanVertexFormat(stream.attributes[a].format) == VK_FORMAT_UNDEFINED) return false;
    }
    // Patch lists and tessellation shaders go together, both of those shaders or neither.
    const bool patches = desc.topology >= 5;
    const bool control = desc.tessellationControlShader != 0, evaluation = desc.tessellationEvaluationShader != 0;
    // Topology 5 with both tessellation shaders passes. Topology 3 with both fails on the last
    // comparison, and a control shader alone fails on the middle one. Geometry and fragment
    // shaders are not required.
    return desc.vertexShader != 0 && control == evaluation && control == patches;
}

}  // namespace

VkFormat vulkanVertexFormat(uint32_t format) {
    return format < vertexFormats.size() ? vertexFormats[format] : VK_FORMAT_UNDEFINED;
}

VeskResult createGraphicsPipeline(VeskDevice* object, const VeskGraphicsPipelineDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    // The null test on desc has to come first, since validDescription takes a reference.
    if (desc == nullptr || out == nullptr || !validDescription(*desc)) return VESK_ERROR_INVALID_HANDLE;
    const PipelineLayoutRecord* layout = device.pipelineLayouts.lookup(desc->layout);
    if (layout == nullptr) return VESK_ERROR_INVALID_HANDLE;

    // Listed in the order the stages run. The geometry and fragment entries may carry a shader
    // handle of 0, as validation lets both be absent.
    const ShaderStage given[5] = {
        {desc->vertexShader, desc->vertexEntry, VK_SHADER_STAGE_VERTEX_BIT},
        {desc->tessellationControlShader, desc->tessellationControlEntry, VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT},
        {desc->tessellationEvaluationShader, desc->tessellationEvaluationEntry,
         VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT},
        {desc->geometryShader, desc->geometryEntry, VK_SHADER_STAGE_GEOMETRY_BIT},
        {desc->fragmentShader, desc->fragmentEntry, VK_SHADER_STAGE_FRAGMENT_BIT},
    };
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    if (!shaderStages(device, given, 5, &stages)) return VESK_ERROR_INVALID_HANDLE;

    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    for (uint32_t s = 0; s < desc->vertexStreamCount; ++s) {
        const VeskVertexStream& stream = desc->vertexStreams[s];
        // The stream's index becomes its binding number, and that is the slot
        // cmdGraphicsSetVertexBuffers has to fill for it.
        bindings.push_back(
            {s, stream.stride, stream.inputRate == 1 ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
        // Shader locations are not described by the caller: they count up across all streams. With
        // three attributes in stream 0 and two in stream 1, the locations are 0 to 2 and then 3
        // and 4, so reordering streams renumbers the shader inputs.
        for (uint32_t a = 0; a < stream.attributeCount; ++a)
            attributes.push_back({static_cast<uint32_t>(attributes.size()), s,
                                  vulkanVertexFormat(stream.attributes[a].format), stream.attributes[a].offset});
    }
    auto vertexInput =
        vkStruct<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    // The data pointers are taken only after both vectors are complete, because a later push_back
    // could move their storage.
    vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    auto assembly =
        vkStruct<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    assembly.topology = topologies[desc->topology];
    // Restart is enabled just for the line strip (2) and the triangle strip (4), where a special
    // index value ends one strip and starts the next.
    assembly.primitiveRestartEnable = (desc->topology == 2 || desc->topology == 4) ? VK_TRUE : VK_FALSE;
    auto tessellation =
        vkStruct<VkPipelineTessellationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO);
    // Topology 5 reads entry 0, three points, and 6 reads entry 1, four. The guard keeps the
    // unsigned subtraction from wrapping for smaller numbers.
    if (desc->topology >= 5) tessellation.patchControlPoints = patchControlPoints[desc->topology - 5];

    // Kept as a named local so that it lives until the pipeline has been created.
    PipelineStates shared(rasterTargetsOf(*desc));
    auto info = vkStruct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    shared.apply(info);
    info.stageCount = static_cast<uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    // Left null without patches, as Vulkan needs this state only when tessellation stages are
    // present.
    info.pTessellationState = desc->topology >= 5 ? &tessellation : nullptr;
    info.layout = layout->layout;
    return keepGraphicsPipeline(device, info, out);
}

VeskResult destroyGraphicsPipeline(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    // Mesh pipelines are released by this path as well, since they share the pool.
    return releaseRecord(device.graphicsPipelines, handle,
                         [&device](VkPipeline record) { device.vk.vkDestroyPipeline(device.device, record, nullptr); });
}

// Has to run before the VkDevice is destroyed.
void destroyGraphicsPipelineObjects(Device& device) {
    device.graphicsPipelines.forEach(
        [&device](VkPipeline pipeline) { device.vk.vkDestroyPipeline(device.device, pipeline, nullptr); });
}

}  // namespace vesk::vulkan

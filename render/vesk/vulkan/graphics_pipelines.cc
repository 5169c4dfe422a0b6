#include "render/vesk/vulkan/graphics_pipelines.h"

#include <array>
#include <vector>

#include "render/vesk/vulkan/textures.h"

namespace vesk::vulkan {

namespace {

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

constexpr VkPrimitiveTopology topologies[7] = {
    VK_PRIMITIVE_TOPOLOGY_POINT_LIST,    VK_PRIMITIVE_TOPOLOGY_LINE_LIST,      VK_PRIMITIVE_TOPOLOGY_LINE_STRIP,
    VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP, VK_PRIMITIVE_TOPOLOGY_PATCH_LIST,
    VK_PRIMITIVE_TOPOLOGY_PATCH_LIST};
constexpr VkCullModeFlags cullModes[3] = {VK_CULL_MODE_NONE, VK_CULL_MODE_FRONT_BIT, VK_CULL_MODE_BACK_BIT};
constexpr VkBlendOp blendOps[5] = {VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT, VK_BLEND_OP_REVERSE_SUBTRACT, VK_BLEND_OP_MIN,
                                   VK_BLEND_OP_MAX};
// Patch sizes of the two patch-list topologies: triangles and quads.
constexpr uint32_t patchControlPoints[2] = {3, 4};

struct Stage {
    VeskHandle shader;
    const char* entry;
    VkShaderStageFlagBits stage;
};

bool validStencil(const VeskStencilSide& side) {
    return side.passOp <= 7 && side.depthFailOp <= 7 && side.failOp <= 7 && side.compareOp <= 7;
}

bool validBlend(const VeskBlendTarget& blend) {
    return blend.sourceColorFactor <= 9 && blend.destinationColorFactor <= 9 && blend.colorOp <= 4 &&
           blend.sourceAlphaFactor <= 9 && blend.destinationAlphaFactor <= 9 && blend.alphaOp <= 4;
}

bool isColourFormat(uint32_t format) { return format != 0 && !isDepthFormat(format) && vulkanFormat(format) != 0; }

// Every number of the description inside its table, so that Vulkan never sees a bad one.
bool validDescription(const VeskGraphicsPipelineDesc& desc) {
    if (desc.topology > 6 || desc.cullMode > 2 || desc.frontFace > 1 || desc.sampleCountLog2 > 6 ||
        desc.depthCompareOp > 7 || !validStencil(desc.stencilFront) || !validStencil(desc.stencilBack) ||
        desc.colorTargetCount > VESK_MAX_COLOR_TARGETS || (desc.vertexStreamCount > 0 && desc.vertexStreams == nullptr))
        return false;
    for (uint32_t i = 0; i < desc.colorTargetCount; ++i)
        if (!isColourFormat(desc.colorTargetFormats[i]) || !validBlend(desc.blendTargets[i])) return false;
    if (desc.depthStencilFormat != nullptr && !isDepthFormat(*desc.depthStencilFormat)) return false;
    for (uint32_t s = 0; s < desc.vertexStreamCount; ++s) {
        const VeskVertexStream& stream = desc.vertexStreams[s];
        if (stream.inputRate > 1 || (stream.attributeCount > 0 && stream.attributes == nullptr)) return false;
        for (uint32_t a = 0; a < stream.attributeCount; ++a)
            if (vulkanVertexFormat(stream.attributes[a].format) == VK_FORMAT_UNDEFINED) return false;
    }
    // Patch lists and tessellation shaders go together, both of those shaders or neither.
    const bool patches = desc.topology >= 5;
    const bool control = desc.tessellationControlShader != 0, evaluation = desc.tessellationEvaluationShader != 0;
    return desc.vertexShader != 0 && control == evaluation && control == patches;
}

}  // namespace

VkFormat vulkanVertexFormat(uint32_t format) {
    return format < vertexFormats.size() ? vertexFormats[format] : VK_FORMAT_UNDEFINED;
}

VeskResult createGraphicsPipeline(VeskDevice* object, const VeskGraphicsPipelineDesc* desc, VeskHandle* out) {
    Device& device = *static_cast<Device*>(object);
    if (device.lost) return VESK_ERROR_DEVICE_LOST;
    if (desc == nullptr || out == nullptr || !validDescription(*desc)) return VESK_ERROR_INVALID_HANDLE;
    const PipelineLayoutRecord* layout = device.pipelineLayouts.lookup(desc->layout);
    if (layout == nullptr) return VESK_ERROR_INVALID_HANDLE;

    const Stage given[5] = {
        {desc->vertexShader, desc->vertexEntry, VK_SHADER_STAGE_VERTEX_BIT},
        {desc->tessellationControlShader, desc->tessellationControlEntry, VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT},
        {desc->tessellationEvaluationShader, desc->tessellationEvaluationEntry,
         VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT},
        {desc->geometryShader, desc->geometryEntry, VK_SHADER_STAGE_GEOMETRY_BIT},
        {desc->fragmentShader, desc->fragmentEntry, VK_SHADER_STAGE_FRAGMENT_BIT},
    };
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    for (const Stage& stage : given) {
        if (stage.shader == 0) continue;
        const VkShaderModule* module = device.shaders.lookup(stage.shader);
        if (module == nullptr || stage.entry == nullptr) return VESK_ERROR_INVALID_HANDLE;
        auto info = vkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        info.stage = stage.stage;
        info.module = *module;
        info.pName = stage.entry;
        stages.push_back(info);
    }

    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    for (uint32_t s = 0; s < desc->vertexStreamCount; ++s) {
        const VeskVertexStream& stream = desc->vertexStreams[s];
        bindings.push_back(
            {s, stream.stride, stream.inputRate == 1 ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
        for (uint32_t a = 0; a < stream.attributeCount; ++a)
            attributes.push_back({static_cast<uint32_t>(attributes.size()), s,
                                  vulkanVertexFormat(stream.attributes[a].format), stream.attributes[a].offset});
    }
    auto vertexInput =
        vkStruct<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    auto assembly =
        vkStruct<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    assembly.topology = topologies[desc->topology];
    assembly.primitiveRestartEnable = (desc->topology == 2 || desc->topology == 4) ? VK_TRUE : VK_FALSE;
    auto tessellation =
        vkStruct<VkPipelineTessellationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO);
    if (desc->topology >= 5) tessellation.patchControlPoints = patchControlPoints[desc->topology - 5];

    auto viewport = vkStruct<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    constexpr VkDynamicState dynamicStates[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    auto dynamic = vkStruct<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamicStates;

    auto raster =
        vkStruct<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = cullModes[desc->cullMode];
    raster.frontFace = desc->frontFace == 1 ? VK_FRONT_FACE_CLOCKWISE : VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;

    auto multisample =
        vkStruct<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(1u << desc->sampleCountLog2);

    const auto stencilSide = [&](const VeskStencilSide& side) {
        return VkStencilOpState{static_cast<VkStencilOp>(side.failOp),
                                static_cast<VkStencilOp>(side.passOp),
                                static_cast<VkStencilOp>(side.depthFailOp),
                                static_cast<VkCompareOp>(side.compareOp),
                                desc->stencilCompareMask,
                                desc->stencilWriteMask,
                                0};
    };
    auto depthStencil =
        vkStruct<VkPipelineDepthStencilStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
    depthStencil.depthTestEnable = desc->depthTestEnable ? VK_TRUE : VK_FALSE;
    depthStencil.depthWriteEnable = desc->depthWriteEnable ? VK_TRUE : VK_FALSE;
    depthStencil.depthCompareOp = static_cast<VkCompareOp>(desc->depthCompareOp);
    depthStencil.stencilTestEnable = desc->stencilTestEnable ? VK_TRUE : VK_FALSE;
    depthStencil.front = stencilSide(desc->stencilFront);
    depthStencil.back = stencilSide(desc->stencilBack);

    std::array<VkPipelineColorBlendAttachmentState, VESK_MAX_COLOR_TARGETS> blends{};
    std::array<VkFormat, VESK_MAX_COLOR_TARGETS> colourFormats{};
    for (uint32_t i = 0; i < desc->colorTargetCount; ++i) {
        const VeskBlendTarget& target = desc->blendTargets[i];
        blends[i] = {
            target.blendEnable ? VK_TRUE : VK_FALSE,
            static_cast<VkBlendFactor>(target.sourceColorFactor),
            static_cast<VkBlendFactor>(target.destinationColorFactor),
            blendOps[target.colorOp],
            static_cast<VkBlendFactor>(target.sourceAlphaFactor),
            static_cast<VkBlendFactor>(target.destinationAlphaFactor),
            blendOps[target.alphaOp],
            VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT};
        colourFormats[i] = vulkanFormat(desc->colorTargetFormats[i]);
    }
    auto blend =
        vkStruct<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    blend.attachmentCount = desc->colorTargetCount;
    blend.pAttachments = blends.data();

    auto rendering = vkStruct<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
    rendering.colorAttachmentCount = desc->colorTargetCount;
    rendering.pColorAttachmentFormats = colourFormats.data();
    if (desc->depthStencilFormat != nullptr) {
        rendering.depthAttachmentFormat = vulkanFormat(*desc->depthStencilFormat);
        if (formatAspect(*desc->depthStencilFormat) & VK_IMAGE_ASPECT_STENCIL_BIT)
            rendering.stencilAttachmentFormat = rendering.depthAttachmentFormat;
    }

    auto info = vkStruct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO, &rendering);
    info.flags = VK_PIPELINE_CREATE_DESCRIPTOR_BUFFER_BIT_EXT;
    info.stageCount = static_cast<uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pTessellationState = desc->topology >= 5 ? &tessellation : nullptr;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depthStencil;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = layout->layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (device.vk.vkCreateGraphicsPipelines(device.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
        return VESK_ERROR_BACKEND;
    return keepRecord(device.graphicsPipelines, pipeline, out,
                      [&] { device.vk.vkDestroyPipeline(device.device, pipeline, nullptr); });
}

VeskResult destroyGraphicsPipeline(VeskDevice* object, VeskHandle handle) {
    Device& device = *static_cast<Device*>(object);
    return releaseRecord(device.graphicsPipelines, handle,
                         [&device](VkPipeline record) { device.vk.vkDestroyPipeline(device.device, record, nullptr); });
}

void destroyGraphicsPipelineObjects(Device& device) {
    device.graphicsPipelines.forEach(
        [&device](VkPipeline pipeline) { device.vk.vkDestroyPipeline(device.device, pipeline, nullptr); });
}

}  // namespace vesk::vulkan

/*
 * Checks and translates the state shared by graphics and mesh pipelines, then creates the
 * pipeline. validRasterTargets has to pass before a PipelineStates is built, because the
 * constructor indexes tables and casts numbers without checking them again. apply then points the
 * create info at the members of that object, and shaderStages supplies the stage list.
 * keepGraphicsPipeline comes last, while the PipelineStates, the stage list and the entry names
 * are all still alive.
 */
#include "render/vesk/vulkan/pipeline_states.h"

#include "render/vesk/vulkan/textures.h"

namespace vesk::vulkan {

namespace {

// Indexed by the description's own cull number, so the order is part of the interface;
// validRasterTargets limits the index to 2.
constexpr VkCullModeFlags cullModes[3] = {VK_CULL_MODE_NONE, VK_CULL_MODE_FRONT_BIT, VK_CULL_MODE_BACK_BIT};
// A blend operation is an index into this table, so the bound of 4 in validBlend must follow its
// length.
constexpr VkBlendOp blendOps[5] = {VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT, VK_BLEND_OP_REVERSE_SUBTRACT, VK_BLEND_OP_MIN,
                                   VK_BLEND_OP_MAX};

// VkStencilOp and VkCompareOp both run from 0 to 7, which lets stencilSide cast these numbers
// directly.
bool validStencil(const VeskStencilSide& side) {
    return side.passOp <= 7 && side.depthFailOp <= 7 && side.failOp <= 7 && side.compareOp <= 7;
}

// Factors are cast straight to VkBlendFactor, where 0 to 9 end just before the factors that use
// blend constants.
bool validBlend(const VeskBlendTarget& blend) {
    return blend.sourceColorFactor <= 9 && blend.destinationColorFactor <= 9 && blend.colorOp <= 4 &&
           blend.sourceAlphaFactor <= 9 && blend.destinationAlphaFactor <= 9 && blend.alphaOp <= 4;
}

// vulkanFormat answers 0, which is VK_FORMAT_UNDEFINED, for a format it cannot translate, so such
// a format is refused as a colour target.
bool isColourFormat(uint32_t format) { return format != 0 && !isDepthFormat(format) && vulkanFormat(format) != 0; }

// The values follow the member order of VkStencilOpState: fail, pass, depth fail, compare, then
// the masks and the reference. Front and back get the same two masks.
VkStencilOpState stencilSide(const VeskStencilSide& side, const RasterTargets& targets) {
    return {static_cast<VkStencilOp>(side.failOp),
            static_cast<VkStencilOp>(side.passOp),
            static_cast<VkStencilOp>(side.depthFailOp),
            static_cast<VkCompareOp>(side.compareOp),
            targets.stencilCompareMask,
            targets.stencilWriteMask,
            0};
}

}  // namespace

// The target count is tested before the loop, so no index passes VESK_MAX_COLOR_TARGETS, the
// length of the arrays in PipelineStates. With a count of 0 the colour arrays are not read. A null
// depth-stencil format is valid and means no such attachment.
bool validRasterTargets(const RasterTargets& targets) {
    if (targets.cullMode > 2 || targets.frontFace > 1 || targets.sampleCountLog2 > 6 || targets.depthCompareOp > 7 ||
        !validStencil(targets.stencilFront) || !validStencil(targets.stencilBack) ||
        targets.colorTargetCount > VESK_MAX_COLOR_TARGETS)
        return false;
    for (uint32_t i = 0; i < targets.colorTargetCount; ++i)
        if (!isColourFormat(targets.colorTargetFormats[i]) || !validBlend(targets.blendTargets[i])) return false;
    return targets.depthStencilFormat == nullptr || isDepthFormat(*targets.depthStencilFormat);
}

bool shaderStages(Device& device, const ShaderStage* given, size_t count,
                  std::vector<VkPipelineShaderStageCreateInfo>* out) {
    for (size_t i = 0; i < count; ++i) {
        const ShaderStage& stage = given[i];
        // An absent stage is skipped, not an error, so the output can be shorter than count.
        if (stage.shader == 0) continue;
        const VkShaderModule* module = device.shaders.lookup(stage.shader);
        if (module == nullptr || stage.entry == nullptr) return false;
        auto info = vkStruct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        info.stage = stage.stage;
        info.module = *module;
        // Only the pointer is stored, so the entry name must outlive the pipeline creation. If a
        // later stage fails, the ones already appended stay in out.
        info.pName = stage.entry;
        out->push_back(info);
    }
    return true;
}

PipelineStates::PipelineStates(const RasterTargets& targets)
    : viewport_(vkStruct<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO)),
      dynamicStates_{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR},
      dynamic_(vkStruct<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO)),
      raster_(
          vkStruct<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO)),
      multisample_(
          vkStruct<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO)),
      depthStencil_(
          vkStruct<VkPipelineDepthStencilStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO)),
      blend_(vkStruct<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO)),
      rendering_(vkStruct<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO)) {
    // Only the counts are set: the viewport and scissor themselves are dynamic and must be set
    // while recording commands.
    viewport_.viewportCount = 1;
    viewport_.scissorCount = 1;
    dynamic_.dynamicStateCount = 2;
    dynamic_.pDynamicStates = dynamicStates_;

    raster_.polygonMode = VK_POLYGON_MODE_FILL;
    raster_.cullMode = cullModes[targets.cullMode];
    raster_.frontFace = targets.frontFace == 1 ? VK_FRONT_FACE_CLOCKWISE : VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster_.lineWidth = 1.0f;

    // Vulkan's sample bits equal the sample counts, so a log2 of 2 gives 1 << 2 = 4 samples, and
    // the highest allowed value, 6, gives 64.
    multisample_.rasterizationSamples = static_cast<VkSampleCountFlagBits>(1u << targets.sampleCountLog2);

    depthStencil_.depthTestEnable = targets.depthTestEnable ? VK_TRUE : VK_FALSE;
    depthStencil_.depthWriteEnable = targets.depthWriteEnable ? VK_TRUE : VK_FALSE;
    depthStencil_.depthCompareOp = static_cast<VkCompareOp>(targets.depthCompareOp);
    depthStencil_.stencilTestEnable = targets.stencilTestEnable ? VK_TRUE : VK_FALSE;
    depthStencil_.front = stencilSide(targets.stencilFront, targets);
    depthStencil_.back = stencilSide(targets.stencilBack, targets);

    for (uint32_t i = 0; i < targets.colorTargetCount; ++i) {
        const VeskBlendTarget& target = targets.blendTargets[i];
        blends_[i] = {
            target.blendEnable ? VK_TRUE : VK_FALSE,
            static_cast<VkBlendFactor>(target.sourceColorFactor),
            static_cast<VkBlendFactor>(target.destinationColorFactor),
            blendOps[target.colorOp],
            static_cast<VkBlendFactor>(target.sourceAlphaFactor),
            static_cast<VkBlendFactor>(target.destinationAlphaFactor),
            blendOps[target.alphaOp],
            VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT};
        colourFormats_[i] = vulkanFormat(targets.colorTargetFormats[i]);
    }
    // Both colour counts must stay equal, as Vulkan pairs blend state and format by index. The
    // pointers lead into this object's own arrays, which is why it cannot be copied.
    blend_.attachmentCount = targets.colorTargetCount;
    blend_.pAttachments = blends_.data();

    rendering_.colorAttachmentCount = targets.colorTargetCount;
    rendering_.pColorAttachmentFormats = colourFormats_.data();
    if (targets.depthStencilFormat != nullptr) {
        rendering_.depthAttachmentFormat = vulkanFormat(*targets.depthStencilFormat);
        // A combined format serves both attachments, and Vulkan wants it named twice. For a format
        // without stencil bits the stencil format is not set.
        if (formatAspect(*targets.depthStencilFormat) & VK_IMAGE_ASPECT_STENCIL_BIT)
            rendering_.stencilAttachmentFormat = rendering_.depthAttachmentFormat;
    }
}

// Replaces pNext and flags outright, so anything the caller wants to add to either must be added
// afterwards. Shader stages, layout and vertex input are left to the caller. This object must live
// until the pipeline is created.
void PipelineStates::apply(VkGraphicsPipelineCreateInfo& info) {
    info.pNext = &rendering_;
    info.flags = VK_PIPELINE_CREATE_DESCRIPTOR_BUFFER_BIT_EXT;
    info.pViewportState = &viewport_;
    info.pRasterizationState = &raster_;
    info.pMultisampleState = &multisample_;
    info.pDepthStencilState = &depthStencil_;
    info.pColorBlendState = &blend_;
    info.pDynamicState = &dynamic_;
}

// Vulkan reads info and all it points to only during the create call, so the states behind it may
// go away once this returns.
VeskResult keepGraphicsPipeline(Device& device, const VkGraphicsPipelineCreateInfo& info, VeskHandle* out) {
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (device.vk.vkCreateGraphicsPipelines(device.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
        return VESK_ERROR_BACKEND;
    return keepRecord(device.graphicsPipelines, pipeline, out,
                      [&] { device.vk.vkDestroyPipeline(device.device, pipeline, nullptr); });
}

}  // namespace vesk::vulkan

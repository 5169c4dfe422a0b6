// What graphics and mesh pipelines share: their shader stages and the fixed-function states of
// rasterisation, multisampling, depth and stencil, blending, rendering formats and the dynamic
// viewport and scissor.
#pragma once

#include <array>
#include <vector>

#include "render/vesk/vulkan/vulkan_objects.h"

namespace vesk::vulkan {

// The fields both pipeline descriptions carry after their shaders.
struct RasterTargets {
    uint32_t cullMode, frontFace, sampleCountLog2;
    uint32_t depthTestEnable, depthWriteEnable, depthCompareOp, stencilTestEnable;
    VeskStencilSide stencilFront, stencilBack;
    uint32_t stencilCompareMask, stencilWriteMask;
    uint32_t colorTargetCount;
    const uint32_t* colorTargetFormats;
    const VeskBlendTarget* blendTargets;
    const uint32_t* depthStencilFormat;
};

template <class Desc>
RasterTargets rasterTargetsOf(const Desc& desc) {
    return {desc.cullMode,           desc.frontFace,          desc.sampleCountLog2,   desc.depthTestEnable,
            desc.depthWriteEnable,   desc.depthCompareOp,     desc.stencilTestEnable, desc.stencilFront,
            desc.stencilBack,        desc.stencilCompareMask, desc.stencilWriteMask,  desc.colorTargetCount,
            desc.colorTargetFormats, desc.blendTargets,       desc.depthStencilFormat};
}

// Every number inside its table, so that Vulkan never sees a bad one.
bool validRasterTargets(const RasterTargets& targets);

struct ShaderStage {
    VeskHandle shader;  // 0 when the stage is absent
    const char* entry;
    VkShaderStageFlagBits stage;
};

// The stage records of the shaders given, in order; false when a given shader is not live or has
// no entry point.
bool shaderStages(Device& device, const ShaderStage* given, size_t count,
                  std::vector<VkPipelineShaderStageCreateInfo>* out);

// The shared states of one pipeline creation; they point into each other, so they stay in place.
class PipelineStates {
public:
    explicit PipelineStates(const RasterTargets& targets);
    PipelineStates(const PipelineStates&) = delete;
    PipelineStates& operator=(const PipelineStates&) = delete;

    // Fills the shared states, the rendering formats and the descriptor-buffer flag into info.
    void apply(VkGraphicsPipelineCreateInfo& info);

private:
    VkPipelineViewportStateCreateInfo viewport_;
    VkDynamicState dynamicStates_[2];
    VkPipelineDynamicStateCreateInfo dynamic_;
    VkPipelineRasterizationStateCreateInfo raster_;
    VkPipelineMultisampleStateCreateInfo multisample_;
    VkPipelineDepthStencilStateCreateInfo depthStencil_;
    std::array<VkPipelineColorBlendAttachmentState, VESK_MAX_COLOR_TARGETS> blends_{};
    std::array<VkFormat, VESK_MAX_COLOR_TARGETS> colourFormats_{};
    VkPipelineColorBlendStateCreateInfo blend_;
    VkPipelineRenderingCreateInfo rendering_;
};

// Creates one pipeline without a cache and keeps it in the graphics pool; 27 when Vulkan fails.
VeskResult keepGraphicsPipeline(Device& device, const VkGraphicsPipelineCreateInfo& info, VeskHandle* out);

}  // namespace vesk::vulkan

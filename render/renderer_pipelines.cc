// The renderer's fixed GPU objects: descriptor heap, set and pipeline layouts, the sampler, the
// shaders read from the asset folder and the UI pipeline.
#include <array>

#include "render/renderer_impl.h"
#include "render/shader_file.h"
#include "render/vesk_check.h"

namespace korvel {
namespace {

// Vulkan shader stage bits, as descriptor bindings take them.
constexpr uint32_t vertexStage = 0x1, fragmentStage = 0x10, computeStage = 0x20;
// Vesk descriptor kinds.
constexpr uint32_t uniformBuffer = 0, sampledTexture = 3, samplerKind = 14;
// Vesk vertex formats.
constexpr uint32_t float2 = 24, float3 = 27, float4 = 30;
// Vulkan blend factors, topology and comparison.
constexpr uint32_t one = 1, sourceAlpha = 6, oneMinusSourceAlpha = 7;
constexpr uint32_t triangleList = 3, compareLess = 1;

constexpr std::array<VeskDescriptorBinding, 3> uiBindings{{
    {0, uniformBuffer, vertexStage | fragmentStage | computeStage, 0},
    {1, sampledTexture, fragmentStage, VESK_FORMAT_RGBA8_UNORM},
    {2, samplerKind, fragmentStage, 0},
}};

// Position, normal, texture coordinate and colour: the UI mesh's clip rectangle rides in the
// position's third and the normal's floats.
constexpr std::array<VeskVertexAttribute, 4> vertexAttributes{{{float3, 0}, {float3, 12}, {float2, 24}, {float4, 32}}};

// A shader module destroyed when it goes out of scope, made or not.
class ShaderModule {
public:
    ShaderModule(VeskDevice* device, VeskHandle handle) : device_(device), handle_(handle) {}
    ShaderModule(const ShaderModule&) = delete;
    ShaderModule& operator=(const ShaderModule&) = delete;
    ~ShaderModule() {
        if (handle_ != 0) veskDestroyShader(device_, handle_);
    }
    VeskHandle handle() const { return handle_; }

private:
    VeskDevice* device_;
    VeskHandle handle_;
};

}  // namespace

void Renderer::Impl::createLayouts() {
    const VeskDescriptorHeapDesc hd{512, 256};
    checkVesk(veskCreateDescriptorHeap(device, &hd, &heap), "veskCreateDescriptorHeap(device, &hd, &heap)");
    const VeskDescriptorSetLayoutDesc ld{static_cast<uint32_t>(uiBindings.size()), uiBindings.data(), 0};
    checkVesk(veskCreateDescriptorSetLayout(device, &ld, &layout),
              "veskCreateDescriptorSetLayout(device, &ld, &layout)");
    const VeskPipelineLayoutDesc pd{1, &layout, 0};
    checkVesk(veskCreatePipelineLayout(device, &pd, &pl), "veskCreatePipelineLayout(device, &pd, &pl)");
    const VeskSamplerDesc sd{1, 1, 1, 0, 0, 0, 0.0f, 0.0f, 1, 0, 0};
    checkVesk(veskCreateSampler(device, &sd, &sampler), "veskCreateSampler(device, &sd, &sampler)");
}

VeskHandle Renderer::Impl::loadShader(const std::string& name) const {
    const std::vector<uint32_t> code = readShaderFile(assetDir / (name + ".spv"));
    const VeskShaderDesc desc{0, code.data(), code.size() * sizeof(uint32_t)};
    VeskHandle result = 0;
    checkVesk(veskCreateShader(device, &desc, &result), "veskCreateShader(device, &desc, &result)");
    return result;
}

VeskHandle Renderer::Impl::createPipeline(const std::string& vertexName, const std::string& fragmentName,
                                          uint32_t colourFormat, bool blend) const {
    const ShaderModule vertex(device, loadShader(vertexName));
    const ShaderModule fragment(device, loadShader(fragmentName));
    const VeskVertexStream stream{sizeof(float) * 12, static_cast<uint32_t>(vertexAttributes.size()),
                                  vertexAttributes.data(), 0};
    VeskGraphicsPipelineDesc d{};
    d.layout = pl;
    d.vertexShader = vertex.handle();
    d.vertexEntry = "main";
    d.fragmentShader = fragment.handle();
    d.fragmentEntry = "main";
    d.vertexStreamCount = 1;
    d.vertexStreams = &stream;
    d.topology = triangleList;
    d.depthCompareOp = compareLess;
    d.colorTargetCount = 1;
    d.colorTargetFormats[0] = colourFormat;
    if (blend) d.blendTargets[0] = {1, sourceAlpha, oneMinusSourceAlpha, 0, one, oneMinusSourceAlpha, 0};
    VeskHandle ret = 0;
    checkVesk(veskCreateGraphicsPipeline(device, &d, &ret), "veskCreateGraphicsPipeline(device, &d, &ret)");
    return ret;
}

void Renderer::Impl::loadPipelines() {
    const VeskHandle made = createPipeline("uiVS", "uiPS", swapFormat, true);
    if (uiPipeline != 0) veskDestroyGraphicsPipeline(device, uiPipeline);
    uiPipeline = made;
}

}  // namespace korvel

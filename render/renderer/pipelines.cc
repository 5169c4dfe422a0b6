// The renderer's fixed GPU objects: descriptor heap, set and pipeline layouts, the sampler, the
// shaders read from the asset folder and the graphics pipelines built from them.
#include <algorithm>
#include <array>
#include <vector>

#include "render/renderer/impl.h"
#include "render/renderer/shader_file.h"
#include "render/renderer/vesk_check.h"

namespace korvel {
namespace {

// Vulkan shader stage bits, as descriptor bindings take them.
constexpr uint32_t vertexStage = 0x1, fragmentStage = 0x10, computeStage = 0x20;
// Vesk descriptor kinds.
constexpr uint32_t uniformBuffer = 0, readOnlyStorage = 1, readWriteStorage = 2, sampledTexture = 3, samplerKind = 14;
// Vesk vertex formats.
constexpr uint32_t ushort4 = 16, uint1 = 19, float2 = 24, float3 = 27, float4 = 30;
// Vulkan blend factors, topology and comparison.
constexpr uint32_t one = 1, sourceAlpha = 6, oneMinusSourceAlpha = 7;
constexpr uint32_t triangleList = 3, compareLess = 1;

// Each row is slot, kind, visible stages and texture format, the last 0 where there is no texture.
// These three rows equal the first three of sceneBindings, so a shader that uses only them finds
// the same slots under either layout.
constexpr std::array<VeskDescriptorBinding, 3> uiBindings{{
    {0, uniformBuffer, vertexStage | fragmentStage | computeStage, 0},
    {1, sampledTexture, fragmentStage, VESK_FORMAT_RGBA8_UNORM},
    {2, samplerKind, fragmentStage, 0},
}};

// Set 0 of the full scene: the UI's three, then the scene's targets, buffers and effect inputs.
constexpr std::array<VeskDescriptorBinding, 23> sceneBindings{{
    {0, uniformBuffer, vertexStage | fragmentStage | computeStage, 0},
    {1, sampledTexture, fragmentStage, VESK_FORMAT_RGBA8_UNORM},
    {2, samplerKind, fragmentStage, 0},
    {3, sampledTexture, fragmentStage, d32Float},
    {4, sampledTexture, fragmentStage, rgba16Float},
    {5, sampledTexture, fragmentStage, d32Float},
    {6, sampledTexture, fragmentStage, rgba16Float},
    {7, sampledTexture, fragmentStage, rgba16Float},
    {8, sampledTexture, fragmentStage, rgba16Float},
    {9, readOnlyStorage, fragmentStage | computeStage, 0},
    {10, readWriteStorage, computeStage, 0},
    {11, readOnlyStorage, fragmentStage, 0},
    {12, readOnlyStorage, vertexStage, 0},
    {13, sampledTexture, fragmentStage, VESK_FORMAT_RGBA8_UNORM},
    {14, uniformBuffer, vertexStage | fragmentStage, 0},
    {15, sampledTexture, fragmentStage, rgba16Float},
    {16, sampledTexture, fragmentStage, rgba16Float},
    {17, sampledTexture, fragmentStage, rgba16Float},
    {18, sampledTexture, fragmentStage, rgba16Float},
    {19, sampledTexture, fragmentStage, rgba16Float},
    {20, sampledTexture, fragmentStage, rgba16Float},
    {21, sampledTexture, fragmentStage, rgba16Float},
    {22, sampledTexture, fragmentStage, rgba16Float},
}};

// Set 1 of the full scene: one outline colour.
constexpr VeskDescriptorBinding outlineColourBinding{0, uniformBuffer, fragmentStage, 0};

// Stream 0: position, normal, texture coordinate and colour (the UI mesh's clip rectangle rides
// in the position's third and the normal's floats).
constexpr std::array<VeskVertexAttribute, 4> vertexAttributes{{{float3, 0}, {float3, 12}, {float2, 24}, {float4, 32}}};
// Stream 1: the transform's four columns, tint, glow, material, layer and index.
constexpr std::array<VeskVertexAttribute, 9> instanceAttributes{{{float4, 0},
                                                                 {float4, 16},
                                                                 {float4, 32},
                                                                 {float4, 48},
                                                                 {float4, 64},
                                                                 {float4, 80},
                                                                 {float4, 96},
                                                                 {uint1, 112},
                                                                 {uint1, 116}}};
// Stream 2: four 16-bit joint indices and their weights.
constexpr std::array<VeskVertexAttribute, 2> jointAttributes{{{ushort4, 0}, {float4, 8}}};
// Each stride is the last attribute's offset plus its size: 32 + 16 = 48, 116 + 4 = 120 and 8 + 16
// = 24. An attribute appended to a stream has to raise its stride as well.
constexpr uint32_t vertexStride = 48, instanceStride = 120, jointStride = 24;

// A shader module destroyed when it goes out of scope, made or not.
class ShaderModule {
public:
    // Takes ownership of the handle; 0 stands for no shader and is not destroyed.
    ShaderModule(VeskDevice* device, VeskHandle handle) : device_(device), handle_(handle) {}
    // Copying is ruled out because two owners would destroy the same handle twice.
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

// The caller owns the returned handle; createPipeline and createClusterPipeline wrap it in a
// ShaderModule at once, so that a later throw still destroys it.
VeskHandle createShader(VeskDevice* device, const std::vector<uint32_t>& code) {
    // The size goes in as bytes, not words: 300 words are 1200 bytes.
    const VeskShaderDesc desc{0, code.data(), code.size() * sizeof(uint32_t)};
    VeskHandle result = 0;
    checkVesk(veskCreateShader(device, &desc, &result), "veskCreateShader(device, &desc, &result)");
    return result;
}

// The vertex streams of a pipeline and the instance attributes they point at.
struct Streams {
    // streams[1] points into this array once describeStreams has run. The object must therefore be
    // filled where it will be used and stay alive until the pipeline is created; a copy would
    // still point at the original's array.
    std::array<VeskVertexAttribute, 9> instance{};
    std::array<VeskVertexStream, 3> streams{};
};

// The attributes each stream of a pipeline reads: a depth-only pipeline from files keeps the
// position and the transform; volumes skip the layer; skinned and capture draws add the index.
void describeStreams(const PipelineSpec& spec, Streams& out) {
    // Only a vertex shader named by file counts as depth-only; one given as code keeps its full
    // set of attributes even without a fragment shader.
    const bool depthOnly = spec.fragment.empty() && spec.fragmentCode == nullptr && spec.vertexCode == nullptr;
    // The counts are prefixes of instanceAttributes: 4 is the transform's columns, 7 adds tint,
    // glow and material, and 8 adds the layer.
    uint32_t kept = depthOnly ? 4 : spec.vertex == "volumeVS" ? 7 : 8;
    std::copy_n(instanceAttributes.begin(), kept, out.instance.begin());
    // The index follows directly on whatever was kept, so its place in the list varies: position 4
    // for a depth-only skinned pipeline, position 8 where eight were kept. At most 8 + 1 = 9
    // entries result, which just fills the array.
    if (spec.streams == 3 || spec.vertex == "captureVS") out.instance[kept++] = instanceAttributes[8];
    // All three streams are described whatever spec.streams says; createPipeline passes on the
    // count that is used. The last field sets the instance stream (1) apart from the two vertex
    // streams (0).
    out.streams = {{{vertexStride, depthOnly ? 1u : 4u, vertexAttributes.data(), 0},
                    {instanceStride, kept, out.instance.data(), 1},
                    {jointStride, 2, jointAttributes.data(), 0}}};
}

}  // namespace

// Fills the members that later steps depend on: both pipeline creators pass pl, so this has to run
// before loadPipelines. The descriptor set layouts come before the pipeline layout because that is
// built from them.
void Renderer::Impl::createLayouts() {
    const VeskDescriptorHeapDesc hd =
        sceneMode() ? VeskDescriptorHeapDesc{65536, 4096} : VeskDescriptorHeapDesc{512, 256};
    checkVesk(veskCreateDescriptorHeap(device, &hd, &heap), "veskCreateDescriptorHeap(device, &hd, &heap)");
    const VeskDescriptorSetLayoutDesc ld =
        sceneMode() ? VeskDescriptorSetLayoutDesc{static_cast<uint32_t>(sceneBindings.size()), sceneBindings.data(), 0}
                    : VeskDescriptorSetLayoutDesc{static_cast<uint32_t>(uiBindings.size()), uiBindings.data(), 0};
    checkVesk(veskCreateDescriptorSetLayout(device, &ld, &layout),
              "veskCreateDescriptorSetLayout(device, &ld, &layout)");
    if (sceneMode()) {
        const VeskDescriptorSetLayoutDesc colors{1, &outlineColourBinding, 0};
        checkVesk(veskCreateDescriptorSetLayout(device, &colors, &outlineLayout),
                  "veskCreateDescriptorSetLayout(device, &colors, &outlineLayout)");
    }
    const VeskHandle setLayouts[2] = {layout, outlineLayout};
    // Outside scene mode the count is 1, so the outline entry of setLayouts takes no part.
    const VeskPipelineLayoutDesc pd{sceneMode() ? 2u : 1u, setLayouts, 0};
    checkVesk(veskCreatePipelineLayout(device, &pd, &pl), "veskCreatePipelineLayout(device, &pd, &pl)");
    const VeskSamplerDesc sd{1, 1, 1, 0, 0, 0, 0.0f, 0.0f, 1, 0, 0};
    checkVesk(veskCreateSampler(device, &sd, &sampler), "veskCreateSampler(device, &sd, &sampler)");
}

// Takes the bare name: "uiVS" reads uiVS.spv in assetDir. The returned handle is the caller's to
// destroy.
VeskHandle Renderer::Impl::loadShader(const std::string& name) const {
    return createShader(device, readShaderFile(assetDir / (name + ".spv")));
}

// Shader code held in memory takes precedence over a file name, for both stages. The shader
// modules live only for this call and are destroyed on return or throw, while the returned
// pipeline belongs to the caller.
VeskHandle Renderer::Impl::createPipeline(const PipelineSpec& spec) const {
    const ShaderModule vertex(
        device, spec.vertexCode != nullptr ? createShader(device, *spec.vertexCode) : loadShader(spec.vertex));
    const bool hasFragment = spec.fragmentCode != nullptr || !spec.fragment.empty();
    // The vertex module already has its owner here, so it is released if loading the fragment
    // shader throws. With neither code nor a name the handle is 0 and the pipeline has no fragment
    // stage.
    const ShaderModule fragment(device, spec.fragmentCode != nullptr ? createShader(device, *spec.fragmentCode)
                                        : hasFragment                ? loadShader(spec.fragment)
                                                                     : 0);
    // The description below holds pointers into this local, which therefore has to outlive the
    // create call.
    Streams streams;
    describeStreams(spec, streams);
    VeskGraphicsPipelineDesc d{};
    d.layout = pl;
    d.vertexShader = vertex.handle();
    d.vertexEntry = "main";
    d.fragmentShader = fragment.handle();
    d.fragmentEntry = fragment.handle() != 0 ? "main" : nullptr;
    d.vertexStreamCount = spec.streams;
    d.vertexStreams = spec.streams > 0 ? streams.streams.data() : nullptr;
    d.topology = triangleList;
    d.cullMode = spec.cull;
    // Only the lowest bit of the variant picks the front face; variants 0 and 2 give the same
    // winding here.
    d.frontFace = spec.variant & 1u;
    d.depthTestEnable = spec.depthTest ? 1 : 0;
    // Blended surfaces are tested against depth but do not write it, so they cannot hide what is
    // drawn behind them later.
    d.depthWriteEnable = spec.depthTest && !spec.blend ? 1 : 0;
    d.depthCompareOp = compareLess;
    // A colour format of 0 means no colour target, as for a pipeline that only fills depth.
    d.colorTargetCount = spec.colourFormat != 0 ? 1 : 0;
    d.colorTargetFormats[0] = spec.colourFormat;
    // Colour is source x alpha + target x (1 - alpha), while alpha adds up as coverage: 0.25 drawn
    // over 0.5 gives 0.25 + 0.5 x 0.75 = 0.625.
    if (spec.blend) d.blendTargets[0] = {1, sourceAlpha, oneMinusSourceAlpha, 0, one, oneMinusSourceAlpha, 0};
    // A named local because the description takes the format by address; null means no depth
    // target.
    const uint32_t depthFormat = d32Float;
    d.depthStencilFormat = spec.depthTarget ? &depthFormat : nullptr;
    VeskHandle ret = 0;
    checkVesk(veskCreateGraphicsPipeline(device, &d, &ret), "veskCreateGraphicsPipeline(device, &d, &ret)");
    return ret;
}

void Renderer::Impl::loadPipelines() {
    if (sceneMode()) {
        loadScenePipelines();
        return;
    }
    // The new pipeline is made before the old one is destroyed, so a missing or broken shader file
    // throws with uiPipeline still usable. This also lets the function be called again to reload.
    const VeskHandle made = createPipeline({"uiVS", "uiPS", swapFormat, 1, false, false, true});
    if (uiPipeline != 0) veskDestroyGraphicsPipeline(device, uiPipeline);
    uiPipeline = made;
}

// Uses the same pipeline layout as the graphics pipelines, so the shader sees the shared sets; of
// the scene's bindings, 0, 9 and 10 are open to the compute stage. The caller owns the result.
VeskHandle Renderer::Impl::createClusterPipeline() const {
    const ShaderModule shader(device, loadShader("clusterCS"));
    const VeskComputePipelineDesc desc{pl, shader.handle(), "main"};
    VeskHandle made = 0;
    checkVesk(veskCreateComputePipeline(device, &desc, &made), "veskCreateComputePipeline(clusterCS)");
    return made;
}

}  // namespace korvel

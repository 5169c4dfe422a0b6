// A quad drawn offscreen through a graphics pipeline, clipped by the scissor and read back byte for
// byte on lavapipe; bad pipeline, sampler, shader and layout descriptions never reach Vulkan.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;

// The included text expands inside the braces, so it must be a list of 32-bit words. sizeof then
// gives the code size in bytes, which is what the shader description takes.
constexpr uint32_t flatVertex[] = {
#include "flat.vert.inc"
};
constexpr uint32_t flatFragment[] = {
#include "flat.frag.inc"
};
// Tests that draw with this shader supply its colour as four floats, 16 bytes, through binding 3
// of set 0 or of a pushed set.
constexpr uint32_t uniformFragment[] = {
#include "uniform.frag.inc"
};

// Width and height of the target. A packed row is 64 * 4 = 256 bytes, though a row in the readback
// buffer may be longer.
constexpr uint32_t kSize = 64;
// The quad spans pixels 16 to 47 on both axes; pixel centres never sit on its edges.
constexpr uint32_t kQuadFirst = 16, kQuadEnd = 48, kScissorEnd = 40;

// The position takes bytes 0 to 7 and the colour bytes 8 to 11, a stride of 12. The attribute
// offsets in FlatPipeline repeat this layout, so both must change together.
struct Vertex {
    float x, y;
    uint8_t colour[4];
};

// Owns the shaders, layout and pipeline of a test. It keeps a plain device pointer, so it must die
// before the device does; as a local of the test body it is gone before the fixture is torn down.
class FlatPipeline {
public:
    explicit FlatPipeline(VeskDevice* device) : device_(device) {}
    // The pipeline goes first, then the layout and shaders it was built from. A test that never
    // fills pipeline leaves it 0, and the results of these calls are ignored.
    ~FlatPipeline() {
        veskDestroyGraphicsPipeline(device_, pipeline);
        veskDestroyPipelineLayout(device_, layout);
        veskDestroyShader(device_, vertex);
        veskDestroyShader(device_, fragment);
    }

    // A description of the flat pipeline that tests then spoil one field at a time.
    VeskGraphicsPipelineDesc describe() {
        // EXPECT is used because ASSERT can only return from a void function. Call describe once
        // per object: a second call would overwrite handles that the destructor has to release.
        EXPECT_EQ(veskCreateShader(device_, &vertexDesc, &vertex), VESK_SUCCESS);
        EXPECT_EQ(veskCreateShader(device_, &fragmentDesc, &fragment), VESK_SUCCESS);
        const VeskPipelineLayoutDesc layoutDesc{0, nullptr, 0};
        EXPECT_EQ(veskCreatePipelineLayout(device_, &layoutDesc, &layout), VESK_SUCCESS);
        VeskGraphicsPipelineDesc desc{};
        desc.layout = layout;
        desc.vertexShader = vertex;
        desc.vertexEntry = "main";
        desc.fragmentShader = fragment;
        desc.fragmentEntry = "main";
        desc.vertexStreamCount = 1;
        // The description points into this object, so it can be used only while the object lives,
        // and copies of the description share the same stream.
        desc.vertexStreams = &stream;
        desc.topology = 3;
        desc.depthCompareOp = 7;
        desc.colorTargetCount = 1;
        desc.colorTargetFormats[0] = VESK_FORMAT_BGRA8_UNORM;
        return desc;
    }

    VeskHandle vertex = 0, fragment = 0, layout = 0, pipeline = 0;

private:
    VeskDevice* device_;
    const VeskShaderDesc vertexDesc{0, flatVertex, sizeof flatVertex};
    const VeskShaderDesc fragmentDesc{0, flatFragment, sizeof flatFragment};
    // Each entry is a format and a byte offset: 0 for the position and 8 for the colour. The array
    // is declared before stream because members are initialised in declaration order and stream
    // takes its address.
    const std::array<VeskVertexAttribute, 2> attributes{{{24, 0}, {5, 8}}};
    const VeskVertexStream stream{sizeof(Vertex), 2, attributes.data(), 0};
};

// The before state must be the one the texture is really in, so successive barriers form a chain:
// the after state of one is the before state of the next.
VeskTextureBarrier transition(VeskHandle texture, uint32_t before, uint32_t after) {
    return {texture, 0, 1, 0, 1, before, after};
}

// Draws the quad on a blue target, after the binds the test adds, and reads the target back.
class LavapipeDraw : public Lavapipe {
protected:
    // Records a graphics pass that clears and draws, then a copy pass into a readback buffer,
    // submits both in one command buffer and unpacks the rows into pixels. The device must already
    // exist. It returns void so that ASSERT can leave it early.
    void drawQuad(VeskHandle layout, VeskHandle pipeline, uint32_t scissorEnd,
                  const std::function<void(VeskHandle)>& bind, std::vector<std::array<uint8_t, 4>>* pixels) {
        VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0;
        ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
        // A semaphore may be made without a description, unlike buffers and textures, which refuse
        // a null one.
        ASSERT_EQ(veskCreateSemaphore(device, nullptr, &timeline), VESK_SUCCESS);
        // Both usages have to be named at creation, since the graphics pass writes the texture and
        // the copy pass reads it.
        const VeskTextureDesc textureDesc{1,     VESK_FORMAT_BGRA8_UNORM,
                                          kSize, kSize,
                                          1,     1,
                                          1,     0,
                                          0,     VESK_TEXTURE_USAGE_RENDER_TARGET | VESK_TEXTURE_USAGE_COPY_SOURCE};
        VeskHandle texture = 0, view = 0;
        ASSERT_EQ(veskCreateTexture(device, &textureDesc, &texture), VESK_SUCCESS);
        const VeskTextureViewDesc viewDesc{texture, 1, 0, 1, 0, 1, 0, 1};
        ASSERT_EQ(veskCreateTextureView(device, &viewDesc, &view), VESK_SUCCESS);

        // The first vertex is padding that the vertex offset of the draw skips.
        const float lo = -0.5f, hi = 0.5f;
        // With a 64-pixel viewport, -0.5 lands on (-0.5 + 1) / 2 * 64 = 16 and 0.5 on 48, which
        // gives the quad its pixel range. All four corners have one colour, so interpolation
        // cannot change it.
        const Vertex vertices[] = {{9, 9, {0, 0, 0, 0}},
                                   {lo, lo, {255, 0, 128, 255}},
                                   {hi, lo, {255, 0, 128, 255}},
                                   {hi, hi, {255, 0, 128, 255}},
                                   {lo, hi, {255, 0, 128, 255}}};
        // Two triangles share the diagonal from corner 0 to corner 2. The values count from the
        // first real corner: the draw adds 1, so index 0 fetches vertices[1] and index 3 fetches
        // vertices[4].
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        VeskHandle vertexBuffer = 0, indexBuffer = 0, readback = 0;
        const VeskBufferDesc vertexDesc{sizeof vertices, VESK_MEMORY_KIND_HOST_VISIBLE, 0, VESK_BUFFER_USAGE_VERTEX, 0};
        const VeskBufferDesc indexDesc{sizeof indices, VESK_MEMORY_KIND_HOST_VISIBLE, 0, VESK_BUFFER_USAGE_INDEX, 0};
        ASSERT_EQ(veskCreateBuffer(device, &vertexDesc, &vertexBuffer), VESK_SUCCESS);
        ASSERT_EQ(veskCreateBuffer(device, &indexDesc, &indexBuffer), VESK_SUCCESS);
        ASSERT_EQ(device->ops->writeBuffer(device, vertexBuffer, 0, vertices, sizeof vertices), VESK_SUCCESS);
        ASSERT_EQ(device->ops->writeBuffer(device, indexBuffer, 0, indices, sizeof indices), VESK_SUCCESS);
        // The device may demand a row pitch above 256 bytes, so the buffer size, the copy and the
        // unpacking all take their numbers from this layout.
        VeskBufferTextureLayout whole{};
        ASSERT_EQ(veskGetBufferTextureLayout(device, VESK_FORMAT_BGRA8_UNORM, 0, {kSize, kSize, 1}, 1, &whole),
                  VESK_SUCCESS);
        const VeskBufferDesc readbackDesc{whole.totalSize, VESK_MEMORY_KIND_READBACK, 0,
                                          VESK_BUFFER_USAGE_COPY_DESTINATION, 0};
        ASSERT_EQ(veskCreateBuffer(device, &readbackDesc, &readback), VESK_SUCCESS);

        ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
        // Leaving the undefined state may discard the old contents, which costs nothing here
        // because the pass starts by clearing the target.
        const VeskTextureBarrier toTarget =
            transition(texture, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_COLOR_ATTACHMENT);
        const VeskBarrierGroup beforeGroup{0, 0, 0, nullptr, 1, &toTarget, 0, 0};
        const VeskBarrierDesc before{1, &beforeGroup};
        VeskRenderAttachment colour{view, 0, 1, 1, {}};
        colour.clear.color[2] = 1.f;  // blue: BGRA bytes 255, 0, 0, 0
        const VeskFramebufferDesc framebuffer{1, &colour, nullptr};
        ASSERT_EQ(veskCmdBeginGraphicsPass(device, commands, &framebuffer, &before), VESK_SUCCESS);
        ASSERT_EQ(veskCmdGraphicsSetPipelineLayout(device, commands, layout), VESK_SUCCESS);
        ASSERT_EQ(veskCmdGraphicsSetPipeline(device, commands, pipeline), VESK_SUCCESS);
        // The test's binds run once the pipeline layout and pipeline are set and before the draw,
        // so they can rely on both. A shader without descriptors gets an empty function.
        bind(commands);
        const VeskVertexBufferBinding vertexBinding{vertexBuffer, 0, sizeof(Vertex)};
        ASSERT_EQ(veskCmdGraphicsSetVertexBuffers(device, commands, 0, 1, &vertexBinding), VESK_SUCCESS);
        ASSERT_EQ(veskCmdGraphicsSetIndexBuffer(device, commands, {indexBuffer, 0, sizeof indices, 1}), VESK_SUCCESS);
        ASSERT_EQ(veskCmdGraphicsSetViewport(device, commands, {0, 0, float(kSize), float(kSize), 0, 1}), VESK_SUCCESS);
        // Only the width varies. An end of 40 cuts off quad columns 40 to 47, while kSize cuts
        // nothing. The clear is not cut, since wrongPixels expects blue right across the target.
        ASSERT_EQ(veskCmdGraphicsSetScissor(device, commands, 0, 0, scissorEnd, kSize), VESK_SUCCESS);
        ASSERT_EQ(veskCmdGraphicsDrawIndexed(device, commands, 6, 1, 0, 1, 0), VESK_SUCCESS);
        // The copy needs the texture in the copy source state. Passing this barrier to the end of
        // the graphics pass makes the change after the last colour write and before the copy pass
        // begins.
        const VeskTextureBarrier toCopy =
            transition(texture, VESK_TEXTURE_STATE_COLOR_ATTACHMENT, VESK_TEXTURE_STATE_COPY_SOURCE);
        const VeskBarrierGroup endGroup{0, VESK_STAGE_TRANSFER, 0, nullptr, 1, &toCopy, 0, 0};
        const VeskBarrierDesc end{1, &endGroup};
        ASSERT_EQ(veskCmdEndGraphicsPass(device, commands, &end), VESK_SUCCESS);
        // Vulkan does not allow an image to buffer copy while rendering is active, so the copy
        // gets a pass of its own after the graphics pass has ended.
        ASSERT_EQ(veskCmdBeginCopyPass(device, commands, nullptr), VESK_SUCCESS);
        ASSERT_EQ(veskCmdCopyTextureToBuffer(device, commands, {texture, 0, 0, 0, 1, 0, 0, 0},
                                             {readback, 0, whole.sliceSize, whole.rowPitch}, {kSize, kSize, 1}),
                  VESK_SUCCESS);
        ASSERT_EQ(veskCmdEndCopyPass(device, commands, nullptr), VESK_SUCCESS);
        ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
        // The buffer may be read only after the GPU has finished, so the wait has to come before
        // the map.
        submitAndWait(queue, commands, timeline);

        void* mapped = nullptr;
        ASSERT_EQ(veskMapBuffer(device, readback, &mapped), VESK_SUCCESS);
        const auto* bytes = static_cast<const uint8_t*>(mapped);
        pixels->resize(kSize * kSize);
        // Rows are copied one at a time because the source may have padding: row y starts at y *
        // rowPitch bytes there but at pixel y * 64 in the packed result.
        for (uint32_t y = 0; y < kSize; ++y) std::memcpy(&(*pixels)[y * kSize], bytes + y * whole.rowPitch, kSize * 4);
        ASSERT_EQ(veskUnmapBuffer(device, readback), VESK_SUCCESS);
    }
};

// The number of pixels that differ from the quad's colour inside its drawn columns and from the
// blue clear outside them; the first few are reported.
int wrongPixels(const std::vector<std::array<uint8_t, 4>>& pixels, uint32_t drawnEnd, std::array<uint8_t, 4> quad) {
    int wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y) {
        for (uint32_t x = 0; x < kSize; ++x) {
            // With drawnEnd at 40 the quad colour is expected in 24 columns of 32 rows, 768
            // pixels, and blue in the other 3328. The row range is fixed, as the scissor never
            // cuts rows.
            const bool drawn = x >= kQuadFirst && x < drawnEnd && y >= kQuadFirst && y < kQuadEnd;
            const std::array<uint8_t, 4> expected = drawn ? quad : std::array<uint8_t, 4>{255, 0, 0, 0};
            const std::array<uint8_t, 4>& pixel = pixels[y * kSize + x];
            // The counter goes up only on a mismatch, and past the third it still counts without
            // reporting, so a wholly wrong image does not flood the log.
            if (pixel != expected && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(pixel[0]) << " " << int(pixel[1]) << " "
                              << int(pixel[2]) << " " << int(pixel[3]);
        }
    }
    return wrong;
}

TEST_P(LavapipeDraw, AnIndexedQuadClippedByTheScissorReadsBackByteForByte) {
    createDevice();
    FlatPipeline flat(device);
    const VeskGraphicsPipelineDesc pipelineDesc = flat.describe();
    // Storing the handle in flat hands the pipeline to its destructor.
    ASSERT_EQ(veskCreateGraphicsPipeline(device, &pipelineDesc, &flat.pipeline), VESK_SUCCESS);
    std::vector<std::array<uint8_t, 4>> pixels;
    drawQuad(
        flat.layout, flat.pipeline, kScissorEnd, [](VeskHandle) {}, &pixels);
    // The vertex colour is given as RGBA 255, 0, 128, 255 and the target stores BGRA, so red and
    // blue swap places in memory.
    EXPECT_EQ(wrongPixels(pixels, kScissorEnd, {128, 0, 255, 255}), 0);
}

TEST_P(LavapipeDraw, PipelineDescriptionsOutsideTheirTablesGiveTwentyFour) {
    createDevice();
    FlatPipeline flat(device);
    const VeskGraphicsPipelineDesc good = flat.describe();
    const VeskVertexAttribute badFormat[] = {{32, 0}};
    const VeskVertexStream badStream{8, 1, badFormat, 0};
    const uint32_t colourAsDepth = VESK_FORMAT_RGBA8_UNORM;
    // spoil is a plain function pointer, so its lambdas cannot capture. A case that needs a local
    // value gets its address through with, and those locals must outlive the loop.
    struct Case {
        const char* what;
        void (*spoil)(VeskGraphicsPipelineDesc&, const void*);
        const void* with;
    };
    // Handle cases cover both 0 and 0x7F01, a nonzero value that must fail the lookup. The labels
    // name the spoilt field, as they are all a failure message prints.
    const Case cases[] = {
        {"no vertex shader", [](VeskGraphicsPipelineDesc& d, const void*) { d.vertexShader = 0; }, nullptr},
        {"stale fragment shader", [](VeskGraphicsPipelineDesc& d, const void*) { d.fragmentShader = 0x7F01; }, nullptr},
        {"no entry point", [](VeskGraphicsPipelineDesc& d, const void*) { d.fragmentEntry = nullptr; }, nullptr},
        {"stale layout", [](VeskGraphicsPipelineDesc& d, const void*) { d.layout = 0x7F01; }, nullptr},
        {"topology 7", [](VeskGraphicsPipelineDesc& d, const void*) { d.topology = 7; }, nullptr},
        {"patches without tessellation", [](VeskGraphicsPipelineDesc& d, const void*) { d.topology = 5; }, nullptr},
        {"cull mode 3", [](VeskGraphicsPipelineDesc& d, const void*) { d.cullMode = 3; }, nullptr},
        {"front face 2", [](VeskGraphicsPipelineDesc& d, const void*) { d.frontFace = 2; }, nullptr},
        {"depth compare 8", [](VeskGraphicsPipelineDesc& d, const void*) { d.depthCompareOp = 8; }, nullptr},
        {"stencil operation 8", [](VeskGraphicsPipelineDesc& d, const void*) { d.stencilBack.failOp = 8; }, nullptr},
        {"blend factor 10",
         [](VeskGraphicsPipelineDesc& d, const void*) { d.blendTargets[0].destinationAlphaFactor = 10; }, nullptr},
        {"blend operation 5", [](VeskGraphicsPipelineDesc& d, const void*) { d.blendTargets[0].colorOp = 5; }, nullptr},
        {"nine colour targets", [](VeskGraphicsPipelineDesc& d, const void*) { d.colorTargetCount = 9; }, nullptr},
        {"depth format as colour target",
         [](VeskGraphicsPipelineDesc& d, const void*) { d.colorTargetFormats[0] = 91; }, nullptr},
        {"colour format as depth target",
         [](VeskGraphicsPipelineDesc& d, const void* with) {
             d.depthStencilFormat = static_cast<const uint32_t*>(with);
         },
         &colourAsDepth},
        {"vertex format 32",
         [](VeskGraphicsPipelineDesc& d, const void* with) {
             // vertexStreamCount stays 1 from the good description, so exactly this one stream is
             // read in place of the usual one.
             d.vertexStreams = static_cast<const VeskVertexStream*>(with);
         },
         &badStream},
        {"128 samples", [](VeskGraphicsPipelineDesc& d, const void*) { d.sampleCountLog2 = 7; }, nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so one field is wrong at a time and a refusal can be
        // traced to it.
        VeskGraphicsPipelineDesc desc = good;
        c.spoil(desc, c.with);
        VeskHandle pipeline = 5;
        EXPECT_EQ(veskCreateGraphicsPipeline(device, &desc, &pipeline), VESK_ERROR_INVALID_HANDLE) << c.what;
        EXPECT_EQ(pipeline, 5u) << c.what;
    }
    // The unspoilt description is good, and its pipeline goes with the device.
    VeskHandle pipeline = 0;
    // This also guards the loop above: if the base description were refused for some other reason,
    // every case there would pass without testing its field.
    EXPECT_EQ(veskCreateGraphicsPipeline(device, &good, &pipeline), VESK_SUCCESS);
}

TEST_P(LavapipeDraw, BadSamplerShaderAndLayoutDescriptionsAreRefused) {
    createDevice();
    struct SamplerCase {
        const char* what;
        VeskSamplerDesc desc;
    };
    // The seventh and eighth values are the lod range, 2 to 1 in the last row and 0 to 1
    // elsewhere. The compare row also sets the value before its operation to 1, which is 0 in the
    // other rows.
    const SamplerCase samplers[] = {
        {"filter 2", {2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
        {"mipmap mode 2", {0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0}},
        {"address mode 3", {0, 0, 0, 0, 0, 3, 0, 1, 1, 0, 0}},
        {"compare 8", {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 8}},
        {"lod range backwards", {0, 0, 0, 0, 0, 0, 2, 1, 1, 0, 0}},
    };
    for (const SamplerCase& c : samplers) {
        VeskHandle sampler = 5;
        EXPECT_EQ(veskCreateSampler(device, &c.desc, &sampler), VESK_ERROR_INVALID_HANDLE) << c.what;
        EXPECT_EQ(sampler, 5u) << c.what;
    }
    const VeskSamplerDesc linear{1, 1, 1, 2, 2, 2, 0, 1000, 1, 0, 0};
    VeskHandle sampler = 0;
    ASSERT_EQ(veskCreateSampler(device, &linear, &sampler), VESK_SUCCESS);
    EXPECT_EQ(veskDestroySampler(device, sampler), VESK_SUCCESS);
    // The handle dies with the first destroy, so using the same value again must fail rather than
    // reach Vulkan twice.
    EXPECT_EQ(veskDestroySampler(device, sampler), VESK_ERROR_INVALID_HANDLE);

    // The three cases are missing code, a size of 0 and a size of 6. SPIR-V is made of 4-byte
    // words, so 6 bytes cannot be a whole module.
    const VeskShaderDesc shaders[] = {{0, nullptr, 8}, {0, flatVertex, 0}, {0, flatVertex, 6}};
    for (const VeskShaderDesc& desc : shaders) {
        VeskHandle shader = 5;
        EXPECT_EQ(veskCreateShader(device, &desc, &shader), VESK_ERROR_INVALID_HANDLE) << desc.codeSize;
        EXPECT_EQ(shader, 5u);
    }

    VeskDeviceInfo info{};
    ASSERT_EQ(veskGetDeviceInfo(device, &info), VESK_SUCCESS);
    std::vector<VeskDescriptorBinding> tooMany(info.maxPushDescriptors + 1);
    // The binding numbers all differ, so the count is the only reason to refuse. With a limit of
    // 32 there would be 33 bindings, numbered 0 to 32.
    for (uint32_t i = 0; i < tooMany.size(); ++i) tooMany[i] = {i, 0, 1, 0};
    const VeskDescriptorBinding image[] = {{0, 3, 16, 0}};
    // The two entries differ in type, yet sharing number 2 is enough for a refusal.
    const VeskDescriptorBinding twice[] = {{2, 0, 1, 0}, {2, 4, 16, 0}};
    const VeskDescriptorBinding unknown[] = {{0, 17, 1, 0}};
    struct LayoutCase {
        const char* what;
        VeskDescriptorSetLayoutDesc desc;
        VeskResult result;
    };
    // Well-formed layouts that cannot be pushed give the not-supported code, and malformed ones
    // the invalid-handle code. The image binding itself is good: the same array with no flags is
    // accepted below.
    const LayoutCase layouts[] = {
        {"push bindings past the limit",
         {uint32_t(tooMany.size()), tooMany.data(), VESK_DESCRIPTOR_SET_LAYOUT_PUSH},
         VESK_ERROR_NOT_SUPPORTED},
        {"push sampled image", {1, image, VESK_DESCRIPTOR_SET_LAYOUT_PUSH}, VESK_ERROR_NOT_SUPPORTED},
        {"binding named twice", {2, twice, 0}, VESK_ERROR_INVALID_HANDLE},
        {"descriptor type 17", {1, unknown, 0}, VESK_ERROR_INVALID_HANDLE},
        {"unknown flag", {1, image, 2}, VESK_ERROR_INVALID_HANDLE},
    };
    for (const LayoutCase& c : layouts) {
        VeskHandle layout = 5;
        EXPECT_EQ(veskCreateDescriptorSetLayout(device, &c.desc, &layout), c.result) << c.what;
        EXPECT_EQ(layout, 5u) << c.what;
    }
    const VeskDescriptorSetLayoutDesc sampled{1, image, 0};
    VeskHandle setLayout = 0, pipelineLayout = 0;
    ASSERT_EQ(veskCreateDescriptorSetLayout(device, &sampled, &setLayout), VESK_SUCCESS);
    // A push slot needs a push layout.
    const VeskPipelineLayoutDesc notPush{1, &setLayout, setLayout};
    // The same set layout is accepted as an ordinary set just below, so it is refused here only
    // for lacking the push flag.
    EXPECT_EQ(veskCreatePipelineLayout(device, &notPush, &pipelineLayout), VESK_ERROR_INVALID_HANDLE);
    const VeskPipelineLayoutDesc one{1, &setLayout, 0};
    EXPECT_EQ(veskCreatePipelineLayout(device, &one, &pipelineLayout), VESK_SUCCESS);
}

TEST_P(LavapipeDraw, AQuadTakesItsColourFromAUniformBufferThroughADescriptorSet) {
    createDevice();
    FlatPipeline flat(device);
    VeskGraphicsPipelineDesc pipelineDesc = flat.describe();
    const VeskShaderDesc shaderDesc{0, uniformFragment, sizeof uniformFragment};
    // The new handle replaces the flat shader in the description only. flat.fragment keeps the old
    // one, so the destructor still releases the right shader; the layout below is replaced the
    // same way.
    ASSERT_EQ(veskCreateShader(device, &shaderDesc, &pipelineDesc.fragmentShader), VESK_SUCCESS);
    // Binding 3 sits after a sampler binding, so its offset inside the set is not 0.
    const VeskDescriptorBinding bindings[] = {{3, 0, 16, 0}, {1, 14, 16, 0}};
    const VeskDescriptorSetLayoutDesc setLayoutDesc{2, bindings, 0};
    VeskHandle setLayout = 0, heap = 0, set = 0, colour = 0, sampler = 0;
    ASSERT_EQ(veskCreateDescriptorSetLayout(device, &setLayoutDesc, &setLayout), VESK_SUCCESS);
    const VeskPipelineLayoutDesc layoutDesc{1, &setLayout, 0};
    ASSERT_EQ(veskCreatePipelineLayout(device, &layoutDesc, &pipelineDesc.layout), VESK_SUCCESS);
    ASSERT_EQ(veskCreateGraphicsPipeline(device, &pipelineDesc, &flat.pipeline), VESK_SUCCESS);

    const float rgba[4] = {1.0f, 0.0f, 0.0f, 1.0f};  // red: BGRA bytes 0, 0, 255, 255
    const VeskBufferDesc colourDesc{256, VESK_MEMORY_KIND_HOST_VISIBLE, 0, VESK_BUFFER_USAGE_UNIFORM, 0};
    ASSERT_EQ(veskCreateBuffer(device, &colourDesc, &colour), VESK_SUCCESS);
    // The colour sits at bytes 16 to 31 and the write below names offset 16. A descriptor that
    // dropped the offset would read bytes 0 to 15, which the test never fills.
    ASSERT_EQ(device->ops->writeBuffer(device, colour, 16, rgba, sizeof rgba), VESK_SUCCESS);
    const VeskSamplerDesc samplerDesc{0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0};
    ASSERT_EQ(veskCreateSampler(device, &samplerDesc, &sampler), VESK_SUCCESS);
    // The second number makes room for samplers, which binding 1 needs; heaps for sets without
    // samplers pass 0 there.
    const VeskDescriptorHeapDesc heapDesc{4, 4};
    ASSERT_EQ(veskCreateDescriptorHeap(device, &heapDesc, &heap), VESK_SUCCESS);
    // A first set takes the start of the heap, so the drawn one lies at a nonzero offset.
    const VeskDescriptorSetDesc first{setLayout, heap, 0, nullptr};
    VeskHandle firstSet = 0;
    ASSERT_EQ(veskAllocateDescriptorSet(device, &first, &firstSet), VESK_SUCCESS);
    const VeskDescriptorWrite writes[] = {{3, 0, colour, 16, {16, 0}}, {1, 0, sampler, 0, {0, 0}}};
    const VeskDescriptorSetDesc setDesc{setLayout, heap, 2, writes};
    ASSERT_EQ(veskAllocateDescriptorSet(device, &setDesc, &set), VESK_SUCCESS);

    const VeskHandle layout = pipelineDesc.layout;
    std::vector<std::array<uint8_t, 4>> pixels;
    drawQuad(
        layout, flat.pipeline, kSize,
        [&](VeskHandle commands) {
            // The heap is bound before the set because a set is located by its offset within a
            // heap.
            ASSERT_EQ(veskCmdSetDescriptorHeap(device, commands, heap), VESK_SUCCESS);
            ASSERT_EQ(veskCmdGraphicsSetPipelineLayout(device, commands, layout), VESK_SUCCESS);
            ASSERT_EQ(veskCmdGraphicsSetDescriptorSet(device, commands, 0, set), VESK_SUCCESS);
        },
        &pixels);
    // The scissor was left at full width, so all 32 quad columns must be red.
    EXPECT_EQ(wrongPixels(pixels, kQuadEnd, {0, 0, 255, 255}), 0);
}

TEST_P(LavapipeDraw, AQuadTakesItsColourFromAUniformBufferPushedAtADynamicOffset) {
    createDevice();
    FlatPipeline flat(device);
    VeskGraphicsPipelineDesc pipelineDesc = flat.describe();
    const VeskShaderDesc shaderDesc{0, uniformFragment, sizeof uniformFragment};
    ASSERT_EQ(veskCreateShader(device, &shaderDesc, &pipelineDesc.fragmentShader), VESK_SUCCESS);
    const VeskDescriptorBinding binding{3, 0, 16, 0};
    const VeskDescriptorSetLayoutDesc pushDesc{1, &binding, VESK_DESCRIPTOR_SET_LAYOUT_PUSH};
    VeskHandle pushLayout = 0, heap = 0, set = 0, colour = 0;
    ASSERT_EQ(veskCreateDescriptorSetLayout(device, &pushDesc, &pushLayout), VESK_SUCCESS);
    // There are no ordinary sets; the push layout goes in the separate third field.
    const VeskPipelineLayoutDesc layoutDesc{0, nullptr, pushLayout};
    ASSERT_EQ(veskCreatePipelineLayout(device, &layoutDesc, &pipelineDesc.layout), VESK_SUCCESS);
    ASSERT_EQ(veskCreateGraphicsPipeline(device, &pipelineDesc, &flat.pipeline), VESK_SUCCESS);

    // Green where the write points, red where the dynamic offset moves it.
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};  // BGRA bytes 0, 0, 255, 255
    const VeskBufferDesc colourDesc{512, VESK_MEMORY_KIND_HOST_VISIBLE, 0, VESK_BUFFER_USAGE_UNIFORM, 0};
    ASSERT_EQ(veskCreateBuffer(device, &colourDesc, &colour), VESK_SUCCESS);
    ASSERT_EQ(device->ops->writeBuffer(device, colour, 0, green, sizeof green), VESK_SUCCESS);
    // The write covers bytes 0 to 15 and the dynamic offset adds 256, so the shader reads bytes
    // 256 to 271. Were the offset ignored, the quad would come out green, BGRA 0, 255, 0, 255.
    ASSERT_EQ(device->ops->writeBuffer(device, colour, 256, red, sizeof red), VESK_SUCCESS);
    const VeskDescriptorHeapDesc heapDesc{1, 0};
    ASSERT_EQ(veskCreateDescriptorHeap(device, &heapDesc, &heap), VESK_SUCCESS);
    const VeskDescriptorWrite write{3, 0, colour, 0, {16, 0}};
    const VeskDescriptorSetDesc setDesc{pushLayout, heap, 1, &write};
    ASSERT_EQ(veskAllocateDescriptorSet(device, &setDesc, &set), VESK_SUCCESS);

    const VeskHandle layout = pipelineDesc.layout;
    const uint32_t offset = 256;
    std::vector<std::array<uint8_t, 4>> pixels;
    drawQuad(
        layout, flat.pipeline, kSize,
        [&](VeskHandle commands) {
            // An offset of 512 plus the 16-byte range ends at 528, beyond the 512-byte buffer. The
            // refusal comes first, so the good push and the draw also show that recording carries
            // on after it.
            const uint32_t pastTheEnd = 512;
            EXPECT_EQ(device->ops->cmdGraphicsPushDescriptors(device, commands, 0, set, &pastTheEnd),
                      VESK_ERROR_INVALID_HANDLE);
            ASSERT_EQ(device->ops->cmdGraphicsPushDescriptors(device, commands, 0, set, &offset), VESK_SUCCESS);
        },
        &pixels);
    EXPECT_EQ(wrongPixels(pixels, kQuadEnd, {0, 0, 255, 255}), 0);
}

TEST_P(LavapipeDraw, DescriptorWritesAreCheckedAndLandOnlyInTheirBinding) {
    createDevice();
    // The test reads the backend's records, because which heap bytes a write touches cannot be
    // seen through the public calls.
    auto& vulkan = *static_cast<vesk::vulkan::Device*>(device);
    const VeskDescriptorBinding bindings[] = {{0, 1, 16, 0}, {2, 0, 16, 0}};
    const VeskDescriptorSetLayoutDesc setLayoutDesc{2, bindings, 0};
    VeskHandle setLayout = 0, heap = 0, set = 0, storage = 0, small = 0;
    ASSERT_EQ(veskCreateDescriptorSetLayout(device, &setLayoutDesc, &setLayout), VESK_SUCCESS);
    const VeskDescriptorHeapDesc heapDesc{2, 0};
    ASSERT_EQ(veskCreateDescriptorHeap(device, &heapDesc, &heap), VESK_SUCCESS);
    const auto* heapRecord = vulkan.heaps.lookup(heap);
    ASSERT_NE(heapRecord, nullptr);
    // A heap made with no samplers must not carry the sampler usage, only the resource one.
    EXPECT_EQ(heapRecord->usage & VK_BUFFER_USAGE_SAMPLER_DESCRIPTOR_BUFFER_BIT_EXT, 0u);
    EXPECT_NE(heapRecord->usage & VK_BUFFER_USAGE_RESOURCE_DESCRIPTOR_BUFFER_BIT_EXT, 0u);

    const VeskBufferDesc storageDesc{1600, VESK_MEMORY_KIND_DEVICE_LOCAL, 0, VESK_BUFFER_USAGE_STORAGE, 0};
    // One byte short of 16 * 100 = 1600, so the range check is tested exactly at its edge.
    const VeskBufferDesc smallDesc{1599, VESK_MEMORY_KIND_DEVICE_LOCAL, 0, VESK_BUFFER_USAGE_STORAGE, 0};
    ASSERT_EQ(veskCreateBuffer(device, &storageDesc, &storage), VESK_SUCCESS);
    ASSERT_EQ(veskCreateBuffer(device, &smallDesc, &small), VESK_SUCCESS);
    // A storage range is the product of its two numbers: 16 x 100 bytes fill the first buffer and
    // overrun the second.
    const VeskDescriptorWrite fits{0, 0, storage, 0, {16, 100}};
    const VeskDescriptorWrite overruns{0, 0, small, 0, {16, 100}};
    const VeskDescriptorWrite stale{2, 0, 0x7F01, 0, {16, 0}};
    const VeskDescriptorSetDesc refused{setLayout, heap, 1, &overruns};
    set = 5;
    EXPECT_EQ(veskAllocateDescriptorSet(device, &refused, &set), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(set, 5u);
    const VeskDescriptorSetDesc good{setLayout, heap, 1, &fits};
    ASSERT_EQ(veskAllocateDescriptorSet(device, &good, &set), VESK_SUCCESS);
    EXPECT_EQ(veskUpdateDescriptorSet(device, set, 1, &stale), VESK_ERROR_INVALID_HANDLE);

    const auto& layoutRecord = *vulkan.setLayouts.lookup(setLayout);
    const auto& setRecord = *vulkan.descriptorSets.lookup(set);
    // Heap positions are kept in units of the offset alignment. With an alignment of 64, a set at
    // unit 2 would start 128 bytes into the mapped heap; the set's size is scaled the same way.
    const uint8_t* start =
        heapRecord->mapped + setRecord.offsetUnits * vulkan.descriptorBufferProperties.descriptorBufferOffsetAlignment;
    // The bytes are copied out because start points at live heap memory, which would change along
    // with any later write.
    const std::vector<uint8_t> before(
        start, start + layoutRecord.sizeUnits * vulkan.descriptorBufferProperties.descriptorBufferOffsetAlignment);
    // The layout has bindings 0 and 2 only. A write to 7 is accepted but must leave every byte of
    // the set as it was.
    const VeskDescriptorWrite missing{7, 0, storage, 0, {16, 100}};
    EXPECT_EQ(veskUpdateDescriptorSet(device, set, 1, &missing), VESK_SUCCESS);
    EXPECT_EQ(std::vector<uint8_t>(start, start + before.size()), before) << "a write to a missing binding";
    // Writing the same buffer and range again must produce the same descriptor bytes, so the
    // snapshot still matches.
    const VeskDescriptorWrite refill{0, 0, storage, 0, {16, 100}};
    EXPECT_EQ(veskUpdateDescriptorSet(device, set, 1, &refill), VESK_SUCCESS);
    EXPECT_EQ(std::vector<uint8_t>(start, start + before.size()), before) << "the same write twice";

    // Sets are taken until the heap has no room left.
    std::vector<VeskHandle> sets;
    VeskHandle more = 0;
    const VeskDescriptorSetDesc empty{setLayout, heap, 0, nullptr};
    VeskResult result = VESK_SUCCESS;
    // The cap of 64 ends the loop if the heap never fills. result is then still a success, so the
    // expectation below fails instead of the test hanging.
    while ((result = veskAllocateDescriptorSet(device, &empty, &more)) == VESK_SUCCESS && sets.size() < 64)
        sets.push_back(more);
    EXPECT_EQ(result, VESK_ERROR_OUT_OF_MEMORY);
    EXPECT_EQ(veskFreeDescriptorSet(device, set), VESK_SUCCESS);
    EXPECT_EQ(veskFreeDescriptorSet(device, set), VESK_ERROR_INVALID_HANDLE);
    // The heap was full and the sets taken in the loop are still held, so this can succeed only in
    // the range just freed, which fits because the layout is the same.
    EXPECT_EQ(veskAllocateDescriptorSet(device, &empty, &more), VESK_SUCCESS) << "a freed range is taken again";
}

// Runs each drawing test twice, with the parameter false and then true.
INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeDraw, ::testing::Bool(), korvel::testing::validationName);

}  // namespace

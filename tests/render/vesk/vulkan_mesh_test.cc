// Mesh-shading pipelines draw into an offscreen target read back byte for byte on lavapipe, with
// and without a task shader; bad descriptions never reach Vulkan.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;

// The shader arrays hold 32-bit words, but the descriptions below take their size through sizeof,
// in bytes.
constexpr uint32_t halvesMesh[] = {
#include "halves.mesh.inc"
};
constexpr uint32_t halvesTask[] = {
#include "halves.task.inc"
};
constexpr uint32_t meshFragment[] = {
#include "mesh.frag.inc"
};

// Even, so the border between the halves falls between pixels: x 0 to 3 is left, 4 to 7 is right.
constexpr uint32_t kSize = 8;
using Pixel = std::array<uint8_t, 4>;  // BGRA
// Channels are 0 or 255, which an 8-bit UNORM target stores exactly, so pixels can be compared for
// equality. Blue is also the clear colour, so it marks pixels that no primitive covered.
constexpr Pixel kRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255};

// Holds the shaders and the empty layout that the mesh pipelines share. It makes no pipeline
// itself: a test takes describe(), changes it and creates its own. Nothing here destroys the
// handles.
class MeshPipeline {
public:
    // Uses EXPECT because a fatal ASSERT returns from the function, which gtest doesn't allow in a
    // constructor. A failed creation is therefore recorded and the remaining ones still run.
    explicit MeshPipeline(VeskDevice* device) : device_(device) {
        const VeskShaderDesc mesh{0, halvesMesh, sizeof halvesMesh};
        const VeskShaderDesc task{0, halvesTask, sizeof halvesTask};
        const VeskShaderDesc fragment{0, meshFragment, sizeof meshFragment};
        EXPECT_EQ(veskCreateShader(device_, &mesh, &meshShader), VESK_SUCCESS);
        EXPECT_EQ(veskCreateShader(device_, &task, &taskShader), VESK_SUCCESS);
        EXPECT_EQ(veskCreateShader(device_, &fragment, &fragmentShader), VESK_SUCCESS);
        // No descriptor sets and no push set, so a draw needs nothing bound beyond the layout and
        // the pipeline.
        const VeskPipelineLayoutDesc layoutDesc{0, nullptr, 0};
        EXPECT_EQ(veskCreatePipelineLayout(device_, &layoutDesc, &layout), VESK_SUCCESS);
    }

    // A mesh-only description that tests give a task shader or spoil one field at a time.
    VeskMeshPipelineDesc describe() const {
        // Zeroed first, so whatever is not set below stays off or null, among them the task shader
        // and its entry, the cull mode and the depth format pointer.
        VeskMeshPipelineDesc desc{};
        desc.layout = layout;
        desc.meshShader = meshShader;
        desc.meshEntry = "main";
        desc.fragmentShader = fragmentShader;
        desc.fragmentEntry = "main";
        desc.depthCompareOp = 7;
        desc.colorTargetCount = 1;
        desc.colorTargetFormats[0] = VESK_FORMAT_BGRA8_UNORM;
        return desc;
    }

    VeskHandle meshShader = 0, taskShader = 0, fragmentShader = 0, layout = 0;

private:
    VeskDevice* device_;
};

// Clears a blue target, draws one mesh-task group with the pipeline and reads the target back.
class LavapipeMesh : public Lavapipe {
protected:
    // Makes its own command objects, texture and buffer per call, so two draws in one test share
    // no state. A failed ASSERT leaves only this function: the test runs on with the vector as it
    // was, which wrongPixels then reports, since an empty vector gives -1 and the pixels of an
    // earlier draw don't match the next expectation.
    void drawOneGroup(VeskHandle pipeline, VeskHandle layout, std::vector<Pixel>* pixels) {
        VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0, texture = 0, view = 0, readback = 0;
        ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandAllocator(device, queue, &allocator), VESK_SUCCESS);
        ASSERT_EQ(veskCreateCommandBuffer(device, allocator, &commands), VESK_SUCCESS);
        ASSERT_EQ(veskCreateSemaphore(device, nullptr, &timeline), VESK_SUCCESS);
        // The two usages cover what is done to the texture: the pass renders into it and the copy
        // reads from it.
        const VeskTextureDesc textureDesc{1,     VESK_FORMAT_BGRA8_UNORM,
                                          kSize, kSize,
                                          1,     1,
                                          1,     0,
                                          0,     VESK_TEXTURE_USAGE_RENDER_TARGET | VESK_TEXTURE_USAGE_COPY_SOURCE};
        ASSERT_EQ(veskCreateTexture(device, &textureDesc, &texture), VESK_SUCCESS);
        const VeskTextureViewDesc viewDesc{texture, 1, 0, 1, 0, 1, 0, 1};
        ASSERT_EQ(veskCreateTextureView(device, &viewDesc, &view), VESK_SUCCESS);
        // The device decides the row pitch, which may be more than the 32 bytes that eight pixels
        // take, so the buffer is sized from the total it returns.
        VeskBufferTextureLayout whole{};
        ASSERT_EQ(veskGetBufferTextureLayout(device, VESK_FORMAT_BGRA8_UNORM, 0, {kSize, kSize, 1}, 1, &whole),
                  VESK_SUCCESS);
        const VeskBufferDesc readbackDesc{whole.totalSize, VESK_MEMORY_KIND_READBACK, 0,
                                          VESK_BUFFER_USAGE_COPY_DESTINATION, 0};
        ASSERT_EQ(veskCreateBuffer(device, &readbackDesc, &readback), VESK_SUCCESS);

        ASSERT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
        // Coming from the undefined state lets Vulkan drop the old contents, which is fine because
        // the pass clears the target.
        const VeskTextureBarrier toTarget{
            texture, 0, 1, 0, 1, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_COLOR_ATTACHMENT};
        const VeskBarrierGroup beforeGroup{0, 0, 0, nullptr, 1, &toTarget, 0, 0};
        const VeskBarrierDesc before{1, &beforeGroup};
        VeskRenderAttachment colour{view, 0, 1, 1, {}};
        // Clear colours are indexed red, green, blue, alpha whatever the format, so indices 2 and
        // 3 give opaque blue, stored as the bytes 255, 0, 0, 255. The braces above leave red and
        // green at 0.
        colour.clear.color[2] = 1.f;
        colour.clear.color[3] = 1.f;
        const VeskFramebufferDesc framebuffer{1, &colour, nullptr};
        ASSERT_EQ(veskCmdBeginGraphicsPass(device, commands, &framebuffer, &before), VESK_SUCCESS);
        ASSERT_EQ(veskCmdGraphicsSetPipelineLayout(device, commands, layout), VESK_SUCCESS);
        ASSERT_EQ(veskCmdGraphicsSetPipeline(device, commands, pipeline), VESK_SUCCESS);
        // The pipeline description sets no viewport or scissor, so both are recorded before the
        // draw. They cover the full target, so clipping can't explain a pixel left blue.
        ASSERT_EQ(veskCmdGraphicsSetViewport(device, commands, {0, 0, float(kSize), float(kSize), 0, 1}), VESK_SUCCESS);
        ASSERT_EQ(veskCmdGraphicsSetScissor(device, commands, 0, 0, kSize, kSize), VESK_SUCCESS);
        // The one group is a mesh group for a mesh-only pipeline. With a task shader it is a task
        // group, which decides how many mesh groups follow, so the same call can paint one half or
        // both.
        ASSERT_EQ(device->ops->cmdDrawMeshTasks(device, commands, 1, 1, 1), VESK_SUCCESS);
        // Handed to the end of the pass, so the colour writes are finished and the texture is in
        // the copy state before copyTextureOut reads it.
        const VeskTextureBarrier toCopy{
            texture, 0, 1, 0, 1, VESK_TEXTURE_STATE_COLOR_ATTACHMENT, VESK_TEXTURE_STATE_COPY_SOURCE};
        const VeskBarrierGroup endGroup{0, VESK_STAGE_TRANSFER, 0, nullptr, 1, &toCopy, 0, 0};
        const VeskBarrierDesc end{1, &endGroup};
        ASSERT_EQ(veskCmdEndGraphicsPass(device, commands, &end), VESK_SUCCESS);
        copyTextureOut(commands, texture, readback, whole, {kSize, kSize, 1});
        ASSERT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
        // The wait has to come before the map, or the bytes could be read while the copy is still
        // running.
        submitAndWait(queue, commands, timeline);

        void* mapped = nullptr;
        ASSERT_EQ(veskMapBuffer(device, readback, &mapped), VESK_SUCCESS);
        pixels->resize(kSize * kSize);
        // Copies row by row to drop any padding between rows. With a pitch of 256, for example,
        // row 3 is read from byte 768 and lands at pixel 24.
        for (uint32_t y = 0; y < kSize; ++y)
            std::memcpy(&(*pixels)[y * kSize], static_cast<const uint8_t*>(mapped) + y * whole.rowPitch, kSize * 4);
        ASSERT_EQ(veskUnmapBuffer(device, readback), VESK_SUCCESS);
    }
};

// Pixels that differ from the left and right halves' colours; the first few are reported.
int wrongPixels(const std::vector<Pixel>& pixels, Pixel left, Pixel right) {
    // Guards the indexing below, and as -1 is not 0 the callers' checks fail for a missing image
    // too.
    if (pixels.size() != kSize * kSize) return -1;
    int wrong = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const Pixel& pixel = pixels[y * kSize + x];
            // The count goes up only for a differing pixel, since && stops at the first false
            // operand. It keeps counting after the third report, so the result is the full number.
            if (pixel != (x < kSize / 2 ? left : right) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(pixel[0]) << " " << int(pixel[1]) << " "
                              << int(pixel[2]) << " " << int(pixel[3]);
        }
    return wrong;
}

// Without a task shader the right half keeps the blue clear; with one, the same single-group draw
// has to turn it green. The left half is red both times.
TEST_P(LavapipeMesh, OneMeshGroupDrawsTheLeftHalfAndATaskShaderLaunchesBoth) {
    createDevice();
    MeshPipeline mesh(device);
    const VeskMeshPipelineDesc meshOnly = mesh.describe();
    // A copy of the mesh-only description, so the task stage is the one difference between the two
    // pipelines.
    VeskMeshPipelineDesc withTask = meshOnly;
    withTask.taskShader = mesh.taskShader;
    withTask.taskEntry = "main";
    VeskHandle plain = 0, tasked = 0;
    ASSERT_EQ(device->ops->createMeshPipeline(device, &meshOnly, &plain), VESK_SUCCESS);
    ASSERT_EQ(device->ops->createMeshPipeline(device, &withTask, &tasked), VESK_SUCCESS);
    std::vector<Pixel> pixels;
    drawOneGroup(plain, mesh.layout, &pixels);
    EXPECT_EQ(wrongPixels(pixels, kRed, kBlue), 0);
    drawOneGroup(tasked, mesh.layout, &pixels);
    EXPECT_EQ(wrongPixels(pixels, kRed, kGreen), 0);
    // Mesh pipelines are graphics pipelines: they are destroyed as those are.
    EXPECT_EQ(veskDestroyGraphicsPipeline(device, tasked), VESK_SUCCESS);
    // The first destroy retired the handle, so a second one is refused rather than freeing the
    // pipeline again.
    EXPECT_EQ(veskDestroyGraphicsPipeline(device, tasked), VESK_ERROR_INVALID_HANDLE);
}

// Each case starts from a full description and spoils one thing, so a refusal can be traced to the
// field its label names.
TEST_P(LavapipeMesh, BadMeshPipelineDescriptionsAndStaleHandlesGiveTwentyFour) {
    createDevice();
    MeshPipeline mesh(device);
    const VeskMeshPipelineDesc good = mesh.describe();
    // The description holds the depth format by pointer, so the value needs a variable that lives
    // through the create call.
    const uint32_t colourAsDepth = VESK_FORMAT_RGBA8_UNORM;
    // The spoilers are plain function pointers, so their lambdas can't capture. Values known only
    // at run time, such as the real task shader's handle, reach them through the untyped pointer,
    // which each lambda casts back to the type its row supplies.
    struct Case {
        const char* what;
        void (*spoil)(VeskMeshPipelineDesc&, const void*);
        const void* with;
    };
    const Case cases[] = {
        {"no mesh shader", [](VeskMeshPipelineDesc& d, const void*) { d.meshShader = 0; }, nullptr},
        {"stale task shader",
         [](VeskMeshPipelineDesc& d, const void*) {
             // A handle value the test never got from the device. The entry point is filled in so
             // that the handle is the one thing wrong.
             d.taskShader = 0x7F01;
             d.taskEntry = "main";
         },
         nullptr},
        {"task shader without entry",
         [](VeskMeshPipelineDesc& d, const void* with) { d.taskShader = *static_cast<const VeskHandle*>(with); },
         &mesh.taskShader},
        {"no mesh entry point", [](VeskMeshPipelineDesc& d, const void*) { d.meshEntry = nullptr; }, nullptr},
        {"stale layout", [](VeskMeshPipelineDesc& d, const void*) { d.layout = 0x7F01; }, nullptr},
        {"cull mode 3", [](VeskMeshPipelineDesc& d, const void*) { d.cullMode = 3; }, nullptr},
        {"stencil compare 8", [](VeskMeshPipelineDesc& d, const void*) { d.stencilFront.compareOp = 8; }, nullptr},
        {"blend factor 10", [](VeskMeshPipelineDesc& d, const void*) { d.blendTargets[0].sourceColorFactor = 10; },
         nullptr},
        {"nine colour targets", [](VeskMeshPipelineDesc& d, const void*) { d.colorTargetCount = 9; }, nullptr},
        {"colour format as depth target",
         [](VeskMeshPipelineDesc& d, const void* with) { d.depthStencilFormat = static_cast<const uint32_t*>(with); },
         &colourAsDepth},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one spoiled field from leaking into the next.
        VeskMeshPipelineDesc desc = good;
        c.spoil(desc, c.with);
        // A non-zero start shows that a refused create leaves the output alone; starting at 0
        // would hide a call that clears it.
        VeskHandle pipeline = 5;
        EXPECT_EQ(device->ops->createMeshPipeline(device, &desc, &pipeline), VESK_ERROR_INVALID_HANDLE) << c.what;
        EXPECT_EQ(pipeline, 5u) << c.what;
    }
    VeskHandle pipeline = 5;
    EXPECT_EQ(device->ops->createMeshPipeline(device, nullptr, &pipeline), VESK_ERROR_INVALID_HANDLE);
    // The description is valid here, so the missing output pointer is what gets refused.
    EXPECT_EQ(device->ops->createMeshPipeline(device, &good, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(device->ops->cmdDrawMeshTasks(device, 0x7F01, 1, 1, 1), VESK_ERROR_INVALID_HANDLE);
}

// Bool runs every test twice, once with each value of the parameter, and validationName labels the
// two runs.
INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeMesh, ::testing::Bool(), korvel::testing::validationName);

}  // namespace

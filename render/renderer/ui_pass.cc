// One UI frame: the swapchain fitted to the framebuffer, the mesh uploaded, one pass onto the
// acquired image and, for screenshots or without a window, onto the off-screen image.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "render/renderer/globals_camera.h"
#include "render/renderer/mesh_bounds.h"
#include "render/renderer/globals.h"
#include "render/renderer/impl.h"
#include "render/renderer/screenshot.h"
#include "render/ui/ui_mesh.h"
#include "render/renderer/vesk_check.h"

namespace korvel {
namespace {

constexpr int32_t largestSide = 16384;
constexpr float clearColour[4] = {0, 0, 0, 0};

// Rewrites the caller's group and barrier and returns a description pointing into them, so they
// must live until the Vesk call that takes it.
VeskBarrierDesc transition(VeskBarrierGroup& group, VeskTextureBarrier& barrier, VeskHandle texture, uint32_t from,
                           uint32_t to, uint32_t destinationStages) {
    barrier = {texture, 0, 1, 0, 1, from, to};
    group = {0, destinationStages, 0, nullptr, 1, &barrier, 0, 0};
    return {1, &group};
}

}  // namespace

// A UI-only frame uses a scene size of 1 x 1, so the first one after a scene of another size
// resizes before drawing. A needResize left by an out-of-date swapchain does the same even when
// the size is unchanged.
void Renderer::frame(int32_t width, int32_t height, const UiMesh* mesh, int32_t textureIndex,
                     const std::filesystem::path& screenshot) {
    if (width < 1 || width > largestSide || height < 1 || height > largestSide)
        throw std::invalid_argument("Invalid render size");
    Impl& impl = *impl_;
    impl.view[0] = 0;
    impl.view[1] = 0;
    impl.view[2] = width;
    impl.view[3] = height;
    if (width != impl.swapWidth || height != impl.swapHeight || impl.sceneWidth != 1 || impl.sceneHeight != 1 ||
        impl.needResize)
        impl.resize(width, height, 1, 1);
    impl.render(mesh, textureIndex, screenshot, nullptr);
}

// Rebuilds what depends on the frame or scene size. Both waits come first, because submitted work
// may still be using what is destroyed below.
void Renderer::Impl::resize(int32_t width, int32_t height, int32_t sceneW, int32_t sceneH) {
    waitFrame();
    checkVesk(veskWaitIdle(device), "veskWaitIdle(device)");
    if (swap != 0) {
        const VeskHandle old = swap;
        // Zeroed before the destroy call, so that no dead handle stays behind if it or a later
        // step throws.
        swap = 0;
        checkVesk(veskDestroySwapchain(device, old), "veskDestroySwapchain(device, swap)");
    }
    // Without a surface swap stays 0, which render takes as the sign to draw off screen.
    if (surface != 0) {
        VeskSwapchainDesc sd{VESK_PRESENT_MODE_FIFO,
                             0,
                             VESK_COLOR_SPACE_SRGB_NONLINEAR,
                             VESK_TEXTURE_USAGE_RENDER_TARGET,
                             surface,
                             queue,
                             0};
        checkVesk(veskGetPreferredSurfaceFormat(device, surface, &sd.format),
                  "veskGetPreferredSurfaceFormat(device, surface, &sd.format)");
        swapFormat = sd.format;
        checkVesk(veskCreateSwapchain(device, &sd, &swap), "veskCreateSwapchain(device, &sd, &swap)");
    }
    destroyTexture(finalImage);
    if (sceneMode()) destroySceneTargets();
    sceneWidth = sceneW;
    sceneHeight = sceneH;
    const bool scaled = sceneW != 1 || sceneH != 1;
    // Rounds up, so 1921 gives (1921 + 3) / 4 = 481 and a small scene never gives 0, which render
    // would divide by.
    quarterWidth = scaled ? (sceneW + 3) / 4 : 1;
    quarterHeight = scaled ? (sceneH + 3) / 4 : 1;
    if (sceneMode()) createSceneTargets();
    swapWidth = width;
    swapHeight = height;
    // Cleared last: when a step above throws, a resize that was asked for stays asked for and the
    // next frame tries it again.
    needResize = false;
}

// Serves UI and scene frames alike; a null sceneFrame means UI only. resize must have run before,
// since the stored sizes are divisors here. The mesh and texture index are checked before an image
// is acquired, and screenshots are saved only after the submission.
void Renderer::Impl::render(const UiMesh* mesh, int32_t textureIndex, const std::filesystem::path& screenshot,
                            const SceneFrame* sceneFrame) {
    // The globals, geometry buffers and command buffer are reused from frame to frame, so the last
    // submission must be finished before they are written.
    waitFrame();
    Globals g{};
    g.viewport[0] = 1.0f / static_cast<float>(swapWidth);
    g.viewport[1] = 1.0f / static_cast<float>(swapHeight);
    g.viewport[2] = 1.0f / static_cast<float>(view[2]);
    g.viewport[3] = 1.0f / static_cast<float>(view[3]);
    g.resolution[0] = static_cast<float>(sceneWidth);
    g.resolution[1] = static_cast<float>(sceneHeight);
    g.resolution[2] = 1.0f / static_cast<float>(quarterWidth);
    g.resolution[3] = 1.0f / static_cast<float>(quarterHeight);
    ScenePlanPointer plan;
    if (sceneFrame != nullptr)
        plan = prepareScene(*sceneFrame, g);
    else
        writeCameraGlobals(g, Camera{}, SceneSettings{}, float(sceneWidth) / float(sceneHeight));
    writeBuffer(device, globals, &g, sizeof g, VESK_BUFFER_USAGE_UNIFORM);
    const bool hasUi = mesh != nullptr && !mesh->indices.empty();
    if (hasUi) {
        uploadMesh(uiGeometry, *mesh);
        // Called only for the range check of at: a wrong index throws here, before an image is
        // acquired or commands are begun. Index -1 gives slot 0, the white texture.
        textures.at(static_cast<std::size_t>(textureIndex + 1));
    }

    VeskHandle acquired = 0, acquiredView = 0;
    if (swap != 0) {
        const VeskResult r = veskAcquire(device, swap, &acquired, &acquiredView);
        // The frame is dropped without an error, its screenshot included, and the next call to
        // frame rebuilds the swapchain.
        if (r == VESK_ERROR_OUT_OF_DATE || r == VESK_TIMEOUT) {
            needResize = true;
            return;
        }
        checkVesk(r, "veskAcquire");
    }
    const bool offscreen = swap == 0 || !screenshot.empty();
    // Made on first need and then kept for later frames. It takes the swapchain's format, since
    // uiPipeline draws to both targets.
    if (offscreen && finalImage.image == 0)
        finalImage = createTexture2d(static_cast<uint32_t>(swapWidth), static_cast<uint32_t>(swapHeight), swapFormat,
                                     VESK_TEXTURE_USAGE_RENDER_TARGET | VESK_TEXTURE_USAGE_COPY_SOURCE);
    beginCommands();
    checkVesk(veskCmdSetDescriptorHeap(device, cmd, heap), "veskCmdSetDescriptorHeap(device, cmd, heap)");
    if (plan) recordScenePasses(*plan);
    // With a window and a screenshot the frame is drawn twice, because the swapchain images are
    // created as render targets only and cannot serve as a copy source.
    if (swap != 0) finalPass(acquired, acquiredView, true, hasUi, textureIndex, plan.get());
    if (offscreen) finalPass(finalImage.image, finalImage.view, false, hasUi, textureIndex, plan.get());
    VeskBufferTextureLayout layout{};
    if (!screenshot.empty()) copyToReadback(layout);
    // Waits only for a screenshot, whose bytes can be read only once the GPU has finished copying
    // them.
    submit(swap != 0, !screenshot.empty());
    if (!screenshot.empty()) saveScreenshot(screenshot, layout);
    if (plan) saveSceneScreenshot(*plan);
}

// Nothing is changed until the mesh has passed its checks. Four vertices with indices 0, 1, 2, 0,
// 2, 3 pass, as 6 % 3 is 0 and the largest index 3 is below 4; an index of 4 would reach past the
// vertices and throws. The empty test comes first, so largestIndex is not asked about an empty
// list.
void Renderer::Impl::uploadMesh(UiGeometry& geometry, const UiMesh& mesh) {
    const std::size_t vertexCount = mesh.vertices.size();
    const bool triangles = !mesh.indices.empty() && mesh.indices.size() % 3 == 0 && vertexCount != 0 &&
                           largestIndex(mesh.indices) < vertexCount;
    if (!triangles) throw std::invalid_argument("Mesh must contain valid indexed triangles");
    geometry.count = static_cast<uint32_t>(mesh.indices.size());
    // The box is found during the copy, as a second pass over a large mesh costs as much as the copy.
    fillBuffer(device, geometry.vertices, vertexCount * sizeof(UiVertex), VESK_BUFFER_USAGE_VERTEX, [&](void* mapped) {
        const UploadBounds bounds = copyWithBounds(mesh.vertices, mapped);
        std::copy(std::begin(bounds.centre), std::end(bounds.centre), geometry.centre);
        std::copy(std::begin(bounds.halfExtent), std::end(bounds.halfExtent), geometry.halfExtent);
    });
    writeBuffer(device, geometry.indices, mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t),
                VESK_BUFFER_USAGE_INDEX);
}

// Leaves the pass open for finalPass to draw into and end. The target's old content is given up,
// so the clear has to cover it all. Viewport and scissor span the whole target, whatever view
// holds.
void Renderer::Impl::beginPass(VeskHandle target, VeskHandle targetView) {
    VeskBarrierGroup group{};
    VeskTextureBarrier barrier{};
    const VeskBarrierDesc before =
        transition(group, barrier, target, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_COLOR_ATTACHMENT, 0);
    VeskRenderAttachment colour{targetView, 0, 1, 1, {}};
    std::memcpy(colour.clear.color, clearColour, sizeof clearColour);
    const VeskFramebufferDesc fb{1, &colour, nullptr};
    checkVesk(veskCmdBeginGraphicsPass(device, cmd, &fb, &before),
              "veskCmdBeginGraphicsPass(device, cmd, &fb, &before.pass)");
    checkVesk(veskCmdGraphicsSetPipelineLayout(device, cmd, pl), "veskCmdGraphicsSetPipelineLayout(device, cmd, pl)");
    const auto w = static_cast<uint32_t>(swapWidth);
    const auto h = static_cast<uint32_t>(swapHeight);
    checkVesk(veskCmdGraphicsSetViewport(device, cmd, {0, 0, float(w), float(h), 0, 1}),
              "veskCmdGraphicsSetViewport(device, cmd, {0, 0, float(w), float(h), 0, 1})");
    checkVesk(veskCmdGraphicsSetScissor(device, cmd, 0, 0, w, h), "veskCmdGraphicsSetScissor(device, cmd, 0, 0, w, h)");
    bindTexture(-1);
}

// Needs an open pass with the pipeline layout set, as beginPass leaves it, and a slot whose set
// bindTextureSet has already written.
void Renderer::Impl::bindTexture(int32_t textureIndex) {
    const VeskHandle set = textures.at(static_cast<std::size_t>(textureIndex + 1)).set;
    checkVesk(veskCmdGraphicsSetDescriptorSet(device, cmd, 0, set),
              "veskCmdGraphicsSetDescriptorSet(device, cmd, 0, set)");
}

// Relies on uploadMesh having filled both buffers and count. Indices are 32-bit, so 6 of them bind
// 6 * 4 = 24 bytes.
void Renderer::Impl::drawGeometry(const UiGeometry& g) {
    const VeskVertexBufferBinding buffers[1] = {{g.vertices.handle, 0, sizeof(UiVertex)}};
    checkVesk(veskCmdGraphicsSetVertexBuffers(device, cmd, 0, 1, buffers),
              "veskCmdGraphicsSetVertexBuffers(device, cmd, 0, overlay ? 1 : g.skin.handle ? 3 : 2, buffers)");
    const VeskIndexBufferBinding indices{g.indices.handle, 0, g.count * 4, 2};
    checkVesk(veskCmdGraphicsSetIndexBuffer(device, cmd, indices),
              "veskCmdGraphicsSetIndexBuffer(device, cmd, indices)");
    checkVesk(veskCmdGraphicsDrawIndexed(device, cmd, g.count, 1, 0, 0, 0),
              "veskCmdGraphicsDrawIndexed(device, cmd, g.count, count, 0, 0, first)");
}

// The scene's post step is drawn first so that the UI lies on top; with neither, the target is
// only cleared.
void Renderer::Impl::finalPass(VeskHandle target, VeskHandle targetView, bool present, bool hasUi, int32_t textureIndex,
                               const ScenePlan* plan) {
    beginPass(target, targetView);
    if (plan != nullptr) drawPost(*plan);
    if (hasUi) {
        checkVesk(veskCmdGraphicsSetPipeline(device, cmd, uiPipeline),
                  "veskCmdGraphicsSetPipeline(device, cmd, uiPipeline)");
        bindTexture(textureIndex);
        drawGeometry(uiGeometry);
    }
    VeskBarrierGroup group{};
    VeskTextureBarrier barrier{};
    // The state left here is the one the next user needs: present for the swapchain, copy source
    // for copyToReadback, which gives no barrier of its own.
    const VeskBarrierDesc end =
        present ? transition(group, barrier, target, VESK_TEXTURE_STATE_COLOR_ATTACHMENT, VESK_TEXTURE_STATE_PRESENT, 0)
                : transition(group, barrier, target, VESK_TEXTURE_STATE_COLOR_ATTACHMENT,
                             VESK_TEXTURE_STATE_COPY_SOURCE, VESK_STAGE_TRANSFER);
    checkVesk(veskCmdEndGraphicsPass(device, cmd, &end), "veskCmdEndGraphicsPass(device, cmd, &end.pass)");
}

// Must follow the off-screen finalPass in the same command buffer. It fills l, whose rowPitch
// saveScreenshot needs later to find the rows.
void Renderer::Impl::copyToReadback(VeskBufferTextureLayout& l) {
    const auto width = static_cast<uint32_t>(swapWidth);
    const auto height = static_cast<uint32_t>(swapHeight);
    checkVesk(veskGetBufferTextureLayout(device, swapFormat, 0, {width, height, 1}, 1, &l),
              "veskGetBufferTextureLayout(device, output, 0, {width, height, 1}, 1, &l)");
    ensureBuffer(device, readback, l.totalSize, VESK_BUFFER_USAGE_COPY_DESTINATION, false, maxStorageRange);
    checkVesk(veskCmdBeginCopyPass(device, cmd, nullptr), "veskCmdBeginCopyPass(device, cmd, nullptr)");
    checkVesk(veskCmdCopyTextureToBuffer(device, cmd, {finalImage.image, 0, 0, 0, 1, 0, 0, 0},
                                         {readback.handle, 0, l.sliceSize, l.rowPitch}, {width, height, 1}),
              "veskCmdCopyTextureToBuffer(device, cmd, {finalImage.image, 0, 0, 0, 1}, {readback.handle, 0, "
              "l.slice_size, l.row_size, height}, {width, height, 1})");
    checkVesk(veskCmdEndCopyPass(device, cmd, nullptr), "veskCmdEndCopyPass(device, cmd, nullptr)");
}

// Ends and submits the command buffer for frames and texture uploads alike. submission moves on
// only after veskSubmit has succeeded, so a failed submit does not leave a value to wait for that
// would never be reached.
void Renderer::Impl::submit(bool present, bool wait) {
    checkVesk(veskEndCommandBuffer(device, cmd), "veskEndCommandBuffer(device, cmd)");
    const uint64_t value = submission + 1;
    const uint32_t swaps = present ? 1 : 0;
    const VeskSubmitDesc s{0, nullptr, nullptr, swaps, &swap, 1, &cmd, 1, &completed, &value, swaps, &swap};
    checkVesk(veskSubmit(device, queue, &s), "veskSubmit(device, queue, &s)");
    submission = value;
    pending = true;
    if (present) {
        const VeskResult r = veskPresent(device, swap);
        // The work is already submitted, so an out-of-date swapchain is no error here and only
        // asks for a resize before the next frame.
        if (r == VESK_ERROR_OUT_OF_DATE)
            needResize = true;
        else
            checkVesk(r, "veskPresent");
    }
    if (wait) {
        waitSubmission();
        throwOnValidationErrors();
    }
}

void Renderer::Impl::saveScreenshot(const std::filesystem::path& path, const VeskBufferTextureLayout& layout) {
    void* mapped = nullptr;
    checkVesk(veskMapBuffer(device, readback.handle, &mapped), "veskMapBuffer(device, readback.handle, &mapped)");
    // The PNG writer takes R, G, B, A, so a BGRA frame has its red and blue swapped. The pixels
    // are a copy, which is why the buffer can be unmapped before they are written.
    const std::vector<unsigned char> pixels =
        packReadback(static_cast<const unsigned char*>(mapped), layout.rowPitch, {0, 0, swapWidth, swapHeight},
                     swapFormat == VESK_FORMAT_BGRA8_UNORM);
    checkVesk(veskUnmapBuffer(device, readback.handle), "veskUnmapBuffer(device, readback.handle)");
    writeScreenshot(path, pixels, swapWidth, swapHeight);
}

}  // namespace korvel

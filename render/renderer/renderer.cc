/*
 * Brings up the GPU device and tears it down, and supplies the texture and frame-wait helpers
 * built on it. The constructor stores its settings in a shared Impl, and init then creates
 * instance, surface, device, queue, command objects, layouts and pipelines, each step using
 * handles from earlier ones. One command buffer is reused: beginCommands waits for the pending
 * submission before it resets the allocator. Validation errors are counted by a callback and
 * thrown later, at the next frame wait.
 */
#include "render/renderer/renderer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "render/renderer/impl.h"
#include "render/renderer/vesk_check.h"

namespace korvel {
namespace {

// UI-only memory: small device-memory blocks with few sub-allocations each; the full scene
// takes large blocks for its many buffers and targets.
constexpr uint32_t uiBlockSize = 8u << 20;
constexpr uint32_t uiAllocationsPerBlock = 2048;
constexpr uint32_t sceneBlockSize = 64u << 20;
constexpr uint32_t sceneAllocationsPerBlock = 65536;
// 64 blocks come to 512 MiB at the UI's 8 MiB each and to 4 GiB at the scene's 64 MiB.
constexpr uint32_t maxMemoryBlocks = 64;

}  // namespace

Renderer::Renderer(const NativeWindow* window, const std::filesystem::path& assetDir, bool validate, int mode)
    : impl_(std::make_shared<Impl>()) {
    // Set before init, which already loads shaders from assetDir and chooses sizes and resources
    // by mode.
    impl_->mode = mode;
    impl_->assetDir = assetDir;
    impl_->init(window, validate);
    // One opaque white texel: multiplying a colour by it leaves the colour unchanged. It needs the
    // device, hence after init.
    const Image white{1, 1, {255, 255, 255, 255}};
    createTexture(white, true);
}

void Renderer::Impl::init(const NativeWindow* window, bool validate) {
    // The callback is given the address of errorCount, so the Impl must stay where it is for as
    // long as the instance lives.
    const VeskInstanceInfo info{"Korvel",
                                "Korvel",
                                1,
                                1,
                                sceneMode() ? sceneBlockSize : uiBlockSize,
                                sceneMode() ? sceneAllocationsPerBlock : uiAllocationsPerBlock,
                                maxMemoryBlocks,
                                validate ? VESK_INSTANCE_FLAG_DEBUG : 0u,
                                validate ? &onVulkanMessage : nullptr,
                                validate ? static_cast<void*>(&errorCount) : nullptr};
    checkVesk(veskCreateInstance(VESK_API_VULKAN, &info, &instance),
              "veskCreateInstance(VESK_API_VULKAN, &info, &instance)");
    // Without a window the surface stays 0, and the swapchain format query below is skipped too.
    if (window != nullptr) {
        const VeskNativeWindow native{window->display, window->window};
        checkVesk(veskCreateSurface(instance, &native, &surface), "veskCreateSurface(instance, window, &surface)");
    }
    // The result is kept so that missing support gets a message the user can act on; other
    // failures go through checkVesk.
    const VeskResult made = veskCreateDefaultDevice(instance, VESK_DEVICE_PREFERENCE_HIGH_PERFORMANCE, &device);
    if (made == VESK_ERROR_NOT_SUPPORTED)
        throw std::runtime_error(
            "Need Vulkan dynamic rendering, buffer device address and VK_EXT_descriptor_buffer. Check your GPU "
            "driver.");
    checkVesk(made, "veskCreateDefaultDevice");
    VeskDeviceInfo di{};
    checkVesk(veskGetDeviceInfo(device, &di), "veskGetDeviceInfo(device, &di)");
    // The search stops at the end of the array, so a name that fills it without a terminator is
    // not read past.
    deviceName.assign(di.name, std::find(di.name, di.name + sizeof di.name, '\0'));
    maxStorageRange = di.maxStorageBufferRange;
    limits = di;
    std::fprintf(stderr, "Vesk / Vulkan / %s\n", deviceName.c_str());
    checkVesk(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue),
              "veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue)");
    checkVesk(veskCreateCommandAllocator(device, queue, &allocator),
              "veskCreateCommandAllocator(device, queue, &allocator)");
    checkVesk(veskCreateCommandBuffer(device, allocator, &cmd), "veskCreateCommandBuffer(device, allocator, &cmd)");
    const uint64_t timeline = 0;
    checkVesk(veskCreateSemaphore(device, &timeline, &completed), "veskCreateSemaphore(device, &timeline, &completed)");
    if (surface != 0) {
        uint32_t format = 0;
        checkVesk(veskGetPreferredSurfaceFormat(device, surface, &format),
                  "veskGetPreferredSurfaceFormat(device, surface, &format)");
        swapFormat = format;
        // UNORM formats store what the shader writes; an sRGB format would encode the values once
        // more on the way out.
        if (format != VESK_FORMAT_BGRA8_UNORM && format != VESK_FORMAT_RGBA8_UNORM)
            throw std::runtime_error("Need a linear RGBA8 or BGRA8 swapchain");
    }
    // Pipelines come last: they need the pipeline layout made here and the swapFormat found above.
    createLayouts();
    ensureBuffer(device, globals, globalsBytes, VESK_BUFFER_USAGE_UNIFORM, false, maxStorageRange);
    if (sceneMode()) createSceneResources();
    loadPipelines();
}

// Each handle is tested because init can throw halfway and still lead here. The GPU has to be idle
// before the device goes, and the instance goes last, as device and surface were made from it.
Renderer::Impl::~Impl() {
    if (device != nullptr) {
        veskWaitIdle(device);
        veskDestroyDevice(device);
    }
    if (surface != 0) veskDestroySurface(instance, surface);
    if (instance != nullptr) veskDestroyInstance(instance);
}

TextureRecord Renderer::Impl::createTexture2d(uint32_t width, uint32_t height, uint32_t format, uint32_t usage) {
    const VeskTextureDesc td{1, format, width, height, 1, 1, 1, 0, 0, usage};
    TextureRecord t;
    checkVesk(veskCreateTexture(device, &td, &t.image), "veskCreateTexture(device, &td, &t.image)");
    const VeskTextureViewDesc vd{t.image, 1, 0, 1, 0, 1, 0, 0};
    // Held back rather than checked at once, so that the image can be destroyed before the error
    // is reported.
    const VeskResult viewed = veskCreateTextureView(device, &vd, &t.view);
    if (viewed != VESK_SUCCESS) {
        veskDestroyTexture(device, t.image);
        checkVesk(viewed, "veskCreateTextureView");
    }
    return t;
}

// The view goes before the image it refers to. Each handle is zeroed once destroyed, so a second
// call does nothing.
void Renderer::Impl::destroyTexture(TextureRecord& t) {
    if (t.view != 0) checkVesk(veskDestroyTextureView(device, t.view), "veskDestroyTextureView(device, t.view)");
    t.view = 0;
    if (t.image != 0) checkVesk(veskDestroyTexture(device, t.image), "veskDestroyTexture(device, t.image)");
    t.image = 0;
}

void Renderer::Impl::throwOnValidationErrors() const {
    if (errorCount.load() != 0) throw std::runtime_error("Vulkan validation errors detected");
}

void Renderer::Impl::waitSubmission() {
    checkVesk(veskWaitSemaphore(device, completed, submission, infiniteMs),
              "veskWaitSemaphore(device, completed, submission, infiniteMs)");
    // Reached only when the wait succeeded; after a failure the submission still counts as
    // pending.
    pending = false;
}

void Renderer::Impl::waitFrame() {
    if (pending) waitSubmission();
    // Checked after the wait, so that errors reported while the submission ran are included, and
    // also when nothing was pending.
    throwOnValidationErrors();
}

void Renderer::Impl::beginCommands() {
    // Vulkan forbids resetting a command pool while its commands are still executing.
    waitFrame();
    checkVesk(veskResetCommandAllocator(device, allocator), "veskResetCommandAllocator(device, allocator)");
    checkVesk(veskBeginCommandBuffer(device, cmd), "veskBeginCommandBuffer(device, cmd)");
}

}  // namespace korvel

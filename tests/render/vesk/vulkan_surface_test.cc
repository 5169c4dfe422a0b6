// Surfaces for X windows on lavapipe under a private Xvfb.
#include <gtest/gtest.h>

#include <memory>

#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"
#include "tests/support/private_x_server.h"
// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#undef Bool

namespace {

using korvel::testing::Lavapipe;
using LavapipeSurfaces = Lavapipe;

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// One window on a private X server; ok() says whether both could be made.
struct XWindow {
    XWindow(unsigned width, unsigned height) {
        if (xvfb.name().empty()) return;
        display.reset(XOpenDisplay(xvfb.name().c_str()));
        if (display == nullptr) return;
        window = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0, 0, width, height, 0, 0, 0);
        XMapWindow(display.get(), window);
        XSync(display.get(), False);
    }
    ~XWindow() {
        if (display != nullptr) XDestroyWindow(display.get(), window);
    }
    bool ok() const { return display != nullptr; }
    VeskNativeWindow native() const { return {display.get(), window}; }

    korvel::testing::PrivateXServer xvfb;
    std::unique_ptr<Display, CloseDisplay> display;
    Window window = 0;
};

TEST_P(LavapipeSurfaces, SurfacesAreMadeForAnXWindowAndLeftOnesGoWithTheInstance) {
    XWindow x(320, 200);
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    createDevice();

    const VeskNativeWindow native = x.native();
    VeskHandle surface = 0;
    ASSERT_EQ(veskCreateSurface(instance, &native, &surface), VESK_SUCCESS);
    EXPECT_LT(surface, uint64_t{1} << 32);
    EXPECT_NE(surface & 0xFF, 0u);

    // The surface is the window's: its extent is the window's size.
    auto& vulkanInstance = *static_cast<vesk::vulkan::Instance*>(instance);
    auto& vulkanDevice = *static_cast<vesk::vulkan::Device*>(device);
    VkSurfaceCapabilitiesKHR capabilities{};
    ASSERT_EQ(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(vulkanDevice.physical, *vulkanInstance.surfaces.lookup(surface),
                                                        &capabilities),
              VK_SUCCESS);
    EXPECT_EQ(capabilities.currentExtent.width, 320u);
    EXPECT_EQ(capabilities.currentExtent.height, 200u);

    EXPECT_EQ(veskDestroySurface(instance, surface), VESK_SUCCESS);
    EXPECT_EQ(veskDestroySurface(instance, surface), VESK_ERROR_INVALID_HANDLE);
    VeskHandle left = 0;
    ASSERT_EQ(veskCreateSurface(instance, &native, &left), VESK_SUCCESS);
    EXPECT_EQ(left >> 8, surface >> 8);
    EXPECT_EQ(left & 0xFF, 2u);
    // The instance destroys the surface still live; the validation run would report it otherwise.
    EXPECT_EQ(veskDestroyDevice(device), VESK_SUCCESS);
    device = nullptr;
    EXPECT_EQ(veskDestroyInstance(instance), VESK_SUCCESS);
    instance = nullptr;
}

struct Frames {
    VeskDevice* device;
    VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0;
    uint64_t submitted = 0;

    // One cleared frame: 0, or what acquisition or presentation reported.
    VeskResult draw(VeskHandle swapchain) {
        VeskHandle texture = 0, view = 0;
        if (const VeskResult acquired = veskAcquire(device, swapchain, &texture, &view); acquired != VESK_SUCCESS)
            return acquired;
        EXPECT_EQ(veskResetCommandAllocator(device, allocator), VESK_SUCCESS);
        EXPECT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
        const VeskTextureBarrier toTarget{
            texture, 0, 1, 0, 1, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_COLOR_ATTACHMENT};
        const VeskBarrierGroup beforeGroup{0, 0, 0, nullptr, 1, &toTarget, 0, 0};
        const VeskBarrierDesc before{1, &beforeGroup};
        VeskRenderAttachment colour{view, 0, 1, 1, {}};
        colour.clear.color[1] = float(submitted % 4) / 4;
        colour.clear.color[3] = 1;
        const VeskFramebufferDesc framebuffer{1, &colour, nullptr};
        EXPECT_EQ(veskCmdBeginGraphicsPass(device, commands, &framebuffer, &before), VESK_SUCCESS);
        const VeskTextureBarrier toPresent{
            texture, 0, 1, 0, 1, VESK_TEXTURE_STATE_COLOR_ATTACHMENT, VESK_TEXTURE_STATE_PRESENT};
        const VeskBarrierGroup afterGroup{0, 0, 0, nullptr, 1, &toPresent, 0, 0};
        const VeskBarrierDesc after{1, &afterGroup};
        EXPECT_EQ(veskCmdEndGraphicsPass(device, commands, &after), VESK_SUCCESS);
        EXPECT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
        const uint64_t value = ++submitted;
        const VeskSubmitDesc submit{0,         nullptr, nullptr,   1,      &swapchain, 1,
                                    &commands, 1,       &timeline, &value, 1,          &swapchain};
        EXPECT_EQ(veskSubmit(device, queue, &submit), VESK_SUCCESS);
        const VeskResult presented = veskPresent(device, swapchain);
        EXPECT_EQ(veskWaitSemaphore(device, timeline, value, 5000), VESK_SUCCESS);
        return presented;
    }
};

TEST_P(LavapipeSurfaces, FramesArePresentedThroughASwapchainThatFollowsAResizedWindow) {
    XWindow x(320, 200);
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    createDevice();
    const VeskNativeWindow native = x.native();
    VeskHandle surface = 0;
    ASSERT_EQ(veskCreateSurface(instance, &native, &surface), VESK_SUCCESS);
    uint32_t format = 0;
    ASSERT_EQ(veskGetPreferredSurfaceFormat(device, surface, &format), VESK_SUCCESS);
    EXPECT_EQ(format, VESK_FORMAT_BGRA8_UNORM);

    Frames frames{device};
    ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &frames.queue), VESK_SUCCESS);
    ASSERT_EQ(veskCreateCommandAllocator(device, frames.queue, &frames.allocator), VESK_SUCCESS);
    ASSERT_EQ(veskCreateCommandBuffer(device, frames.allocator, &frames.commands), VESK_SUCCESS);
    ASSERT_EQ(veskCreateSemaphore(device, nullptr, &frames.timeline), VESK_SUCCESS);

    VeskSwapchainDesc desc{
        VESK_PRESENT_MODE_FIFO, format, VESK_COLOR_SPACE_SRGB_NONLINEAR, VESK_TEXTURE_USAGE_RENDER_TARGET, surface,
        frames.queue,           0};
    VeskHandle swapchain = 0;
    ASSERT_EQ(veskCreateSwapchain(device, &desc, &swapchain), VESK_SUCCESS);
    const VeskHandle first = swapchain;
    int presented = 0, recreated = 0;
    for (int attempt = 0; attempt < 20 && presented < 8; ++attempt) {
        if (presented == 4 && recreated == 0) {
            XResizeWindow(x.display.get(), x.window, 400, 240);
            XSync(x.display.get(), False);
        }
        const VeskResult result = frames.draw(swapchain);
        if (result == VESK_SUCCESS) ++presented;
        // A swapchain out of date with its window, or one whose image did not come in time on a
        // busy machine, is made anew from the old one, as the renderer does.
        if (result == VESK_ERROR_OUT_OF_DATE || result == VESK_TIMEOUT || (presented == 5 && recreated == 0)) {
            desc.oldSwapchain = swapchain;
            ASSERT_EQ(veskCreateSwapchain(device, &desc, &swapchain), VESK_SUCCESS);
            ++recreated;
        } else {
            ASSERT_EQ(result, VESK_SUCCESS) << attempt;
        }
    }
    EXPECT_EQ(presented, 8);
    EXPECT_GE(recreated, 1);
    VeskHandle texture = 0, view = 0;
    EXPECT_EQ(veskAcquire(device, first, &texture, &view), VESK_ERROR_INVALID_HANDLE);
    const auto& vulkanDevice = *static_cast<vesk::vulkan::Device*>(device);
    const auto& record = *const_cast<vesk::vulkan::Device&>(vulkanDevice).swapchains.lookup(swapchain);
    const auto& image = *const_cast<vesk::vulkan::Device&>(vulkanDevice).textures.lookup(record.images[0].texture);
    EXPECT_EQ(image.width, 400u);
    EXPECT_EQ(image.height, 240u);
    // A swapchain's image is destroyed with its swapchain only.
    EXPECT_EQ(veskDestroyTexture(device, record.images[0].texture), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskWaitIdle(device), VESK_SUCCESS);
    EXPECT_EQ(veskDestroySwapchain(device, swapchain), VESK_SUCCESS);
    EXPECT_EQ(veskDestroySwapchain(device, swapchain), VESK_ERROR_INVALID_HANDLE);
}

TEST_P(LavapipeSurfaces, SwapchainRequestsTheSurfaceCannotMeetGiveTheirCodes) {
    XWindow x(64, 64);
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    createDevice();
    const VeskNativeWindow native = x.native();
    VeskHandle surface = 0, queue = 0;
    ASSERT_EQ(veskCreateSurface(instance, &native, &surface), VESK_SUCCESS);
    ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
    struct Case {
        const char* what;
        VeskSwapchainDesc desc;
        VeskResult expected;
    };
    const uint32_t rt = VESK_TEXTURE_USAGE_RENDER_TARGET;
    const Case cases[] = {
        {"format not offered", {1, VESK_FORMAT_RGBA8_UNORM + 1, 0, rt, surface, queue, 0}, 17},
        {"colour space unknown", {1, VESK_FORMAT_BGRA8_UNORM, 1, rt, surface, queue, 0}, 18},
        {"present mode unknown", {3, VESK_FORMAT_BGRA8_UNORM, 0, rt, surface, queue, 0}, 16},
        {"format outside the table", {1, 94, 0, rt, surface, queue, 0}, 17},
        {"surface not live", {1, VESK_FORMAT_BGRA8_UNORM, 0, rt, surface + 0x100, queue, 0}, 24},
        {"old swapchain not live", {1, VESK_FORMAT_BGRA8_UNORM, 0, rt, surface, queue, 0x7F01}, 24},
    };
    for (const Case& c : cases) {
        VeskHandle swapchain = 5;
        EXPECT_EQ(veskCreateSwapchain(device, &c.desc, &swapchain), c.expected) << c.what;
        EXPECT_EQ(swapchain, 5u) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeSurfaces, ::testing::Bool(), korvel::testing::validationName);

}  // namespace

// Surfaces for X windows on lavapipe under a private Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"
#include "tests/support/private_x_server.h"
// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#undef Bool

namespace {

using korvel::testing::Lavapipe;
using LavapipeSurfaces = Lavapipe;

// Lets unique_ptr close the connection. unique_ptr does not call its deleter for a null pointer,
// so a display that failed to open needs no check here.
struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// One window on a private X server; ok() says whether both could be made.
struct XWindow {
    // Each step needs the one before it, so the constructor returns at the first failure and
    // leaves `display` null, which is what ok() and the destructor test.
    XWindow(unsigned width, unsigned height) {
        if (xvfb.name().empty()) return;
        display.reset(XOpenDisplay(xvfb.name().c_str()));
        if (display == nullptr) return;
        window = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0, 0, width, height, 0, 0, 0);
        XMapWindow(display.get(), window);
        // Xlib queues requests on the client side. XSync sends them and waits until the server has
        // handled them, so the window exists before a surface is made for it. False keeps events
        // that have already arrived.
        XSync(display.get(), False);
    }
    // The body runs before the members are destroyed, so the connection is still open when the
    // window is destroyed.
    ~XWindow() {
        if (display != nullptr) XDestroyWindow(display.get(), window);
    }
    bool ok() const { return display != nullptr; }
    // Hands out the raw display pointer without giving up ownership, so the result is usable only
    // while this XWindow lives.
    VeskNativeWindow native() const { return {display.get(), window}; }

    // Members are destroyed in reverse order, so the display, declared after the server, closes
    // its connection while the server object still exists. Swapping the two would reverse that.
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
    // Handles are 64 bits wide, but these stay below 2^32 and have a low byte that is not zero, so
    // a live handle cannot be mistaken for the 0 that means none.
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
    // The new surface takes the slot just freed, so the bits above the low byte match. The low
    // byte has moved on to 2, which keeps the destroyed surface's handle from naming the new one.
    EXPECT_EQ(left >> 8, surface >> 8);
    EXPECT_EQ(left & 0xFF, 2u);
    // The instance destroys the surface still live; the validation run would report it otherwise.
    EXPECT_EQ(veskDestroyDevice(device), VESK_SUCCESS);
    // The device goes before the instance it came from, and both while the window still exists.
    // Clearing the fixture's pointers keeps them from naming destroyed objects.
    device = nullptr;
    EXPECT_EQ(veskDestroyInstance(instance), VESK_SUCCESS);
    instance = nullptr;
}

// The surface's own offers, read through the loader and filtered by the rule: the five formats
// Vesk makes swapchains of with sRGB non-linear, and the three present modes Vesk names.
struct RawOffers {
    // Both lists keep the order in which the surface reports its entries. The test compares them
    // position by position and takes the first mode as the fallback, so sorting them would break
    // it.
    std::vector<VeskSurfaceFormat> formats;
    std::vector<uint32_t> modes;

    RawOffers(VkPhysicalDevice physical, VkSurfaceKHR surface) {
        // Pairs each Vulkan format with the number Vesk reports for it. The numbers are written
        // out here rather than taken from the code under test, so a wrong mapping there shows up
        // as a difference.
        const std::pair<VkFormat, uint32_t> known[] = {{VK_FORMAT_B8G8R8A8_UNORM, 31},
                                                       {VK_FORMAT_B8G8R8A8_SRGB, 32},
                                                       {VK_FORMAT_R8G8B8A8_UNORM, 9},
                                                       {VK_FORMAT_R8G8B8A8_SRGB, 33},
                                                       {VK_FORMAT_R16G16B16A16_SFLOAT, 21}};
        uint32_t count = 0;
        // The usual Vulkan pair of calls: with a null array it gives the count, and with an array
        // of that size it fills the entries. The present modes below reuse `count` the same way.
        EXPECT_EQ(vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &count, nullptr), VK_SUCCESS);
        std::vector<VkSurfaceFormatKHR> offered(count);
        EXPECT_EQ(vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &count, offered.data()), VK_SUCCESS);
        // Format and colour space must both match, so a known format offered with another colour
        // space is left out.
        for (const VkSurfaceFormatKHR& pair : offered)
            for (const auto& [vulkan, vesk] : known)
                if (pair.format == vulkan && pair.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
                    formats.push_back({vesk, VESK_COLOR_SPACE_SRGB_NONLINEAR});
        EXPECT_EQ(vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, &count, nullptr), VK_SUCCESS);
        std::vector<VkPresentModeKHR> offeredModes(count);
        EXPECT_EQ(vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, &count, offeredModes.data()),
                  VK_SUCCESS);
        // Modes other than these three, such as relaxed FIFO, are dropped without a trace.
        for (const VkPresentModeKHR mode : offeredModes) {
            if (mode == VK_PRESENT_MODE_IMMEDIATE_KHR) modes.push_back(VESK_PRESENT_MODE_IMMEDIATE);
            if (mode == VK_PRESENT_MODE_FIFO_KHR) modes.push_back(VESK_PRESENT_MODE_FIFO);
            if (mode == VK_PRESENT_MODE_MAILBOX_KHR) modes.push_back(VESK_PRESENT_MODE_MAILBOX);
        }
    }
};

TEST_P(LavapipeSurfaces, SurfaceQueriesListWhatTheSurfaceOffersThatVeskNames) {
    XWindow x(160, 120);
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    createDevice();
    const VeskNativeWindow native = x.native();
    VeskHandle surface = 0;
    ASSERT_EQ(veskCreateSurface(instance, &native, &surface), VESK_SUCCESS);
    auto& vulkanDevice = *static_cast<vesk::vulkan::Device*>(device);
    const RawOffers raw(vulkanDevice.physical,
                        *static_cast<vesk::vulkan::Instance*>(instance)->surfaces.lookup(surface));
    // The later calls to front() need at least one format and one mode, so an empty list must stop
    // the test here.
    ASSERT_FALSE(raw.formats.empty());
    ASSERT_FALSE(raw.modes.empty());
    const VeskDeviceOps& ops = *device->ops;

    uint32_t count = 0;
    ASSERT_EQ(ops.getSurfaceFormats(device, surface, &count, nullptr), VESK_SUCCESS);
    // One entry more than needed, all filled with 77. The call is told about the larger size and
    // must report the true number: with n formats it is given n + 1, returns n and leaves the last
    // entry alone, which the check after the loop confirms.
    std::vector<VeskSurfaceFormat> formats(count + 1, VeskSurfaceFormat{77, 77});
    count = static_cast<uint32_t>(formats.size());
    ASSERT_EQ(ops.getSurfaceFormats(device, surface, &count, formats.data()), VESK_SUCCESS);
    ASSERT_EQ(count, raw.formats.size());
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(formats[i].format, raw.formats[i].format) << i;
        EXPECT_EQ(formats[i].colorSpace, raw.formats[i].colorSpace) << i;
    }
    EXPECT_EQ(formats.back().format, 77u);

    ASSERT_EQ(ops.getSurfacePresentModes(device, surface, &count, nullptr), VESK_SUCCESS);
    std::vector<uint32_t> modes(count);
    ASSERT_EQ(ops.getSurfacePresentModes(device, surface, &count, modes.data()), VESK_SUCCESS);
    EXPECT_EQ(modes, raw.modes);

    // The preference is mailbox when the surface offers it and otherwise the first mode listed.
    const bool mailbox = std::find(raw.modes.begin(), raw.modes.end(), VESK_PRESENT_MODE_MAILBOX) != raw.modes.end();
    uint32_t preferred = 9;
    ASSERT_EQ(ops.getPreferredPresentMode(device, surface, &preferred), VESK_SUCCESS);
    EXPECT_EQ(preferred, mailbox ? VESK_PRESENT_MODE_MAILBOX : raw.modes.front());

    // Every listed mode and pair makes a swapchain.
    VeskHandle queue = 0;
    ASSERT_EQ(veskGetDeviceQueue(device, VESK_DEVICE_ENGINE_TYPE_MAIN, 0, &queue), VESK_SUCCESS);
    // Each swapchain is destroyed before the next is made, because a window's surface cannot serve
    // two independent swapchains at once. A failed destruction counts as a failure too.
    const auto makes = [&](uint32_t mode, const VeskSurfaceFormat& pair) {
        const VeskSwapchainDesc desc{
            mode, pair.format, pair.colorSpace, VESK_TEXTURE_USAGE_RENDER_TARGET, surface, queue, 0};
        VeskHandle swapchain = 0;
        if (veskCreateSwapchain(device, &desc, &swapchain) != VESK_SUCCESS) return false;
        return veskDestroySwapchain(device, swapchain) == VESK_SUCCESS;
    };
    // Modes are tried with the first format and formats with the first mode, not every
    // combination: two modes and three formats would take five swapchains, not six.
    for (const uint32_t mode : modes) EXPECT_TRUE(makes(mode, formats.front())) << "mode " << mode;
    for (size_t i = 0; i < raw.formats.size(); ++i)
        EXPECT_TRUE(makes(modes.front(), formats[i])) << "format " << formats[i].format;

    // A destroyed surface is not live for any of the queries.
    ASSERT_EQ(veskDestroySurface(instance, surface), VESK_SUCCESS);
    // The fives show whether a refused query writes to its output.
    count = 5;
    preferred = 5;
    EXPECT_EQ(ops.getSurfaceFormats(device, surface, &count, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops.getSurfacePresentModes(device, surface, &count, nullptr), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(ops.getPreferredPresentMode(device, surface, &preferred), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(veskGetPreferredSurfaceFormat(device, surface, &preferred), VESK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(preferred, 5u);
}

// Draws one frame at a time. The caller fills in the four handles before the first draw, and the
// timeline must start at 0 because `submitted` does. As draw() waits for its own submission, one
// allocator and one command buffer are enough for any number of frames.
struct Frames {
    VeskDevice* device;
    VeskHandle queue = 0, allocator = 0, commands = 0, timeline = 0;
    uint64_t submitted = 0;

    // One cleared frame: 0, or what acquisition or presentation reported.
    VeskResult draw(VeskHandle swapchain) {
        VeskHandle texture = 0, view = 0;
        // A failed acquisition returns before anything is recorded or submitted, so the counter
        // and the timeline stay in step and the caller can try again.
        if (const VeskResult acquired = veskAcquire(device, swapchain, &texture, &view); acquired != VESK_SUCCESS)
            return acquired;
        // The previous draw waited for its timeline value, so the device no longer uses what this
        // reset recycles.
        EXPECT_EQ(veskResetCommandAllocator(device, allocator), VESK_SUCCESS);
        EXPECT_EQ(veskBeginCommandBuffer(device, commands), VESK_SUCCESS);
        // Starting from the undefined state allows the image's old contents to be discarded, which
        // is fine as the pass clears it. It also suits an image that has never been drawn to.
        const VeskTextureBarrier toTarget{
            texture, 0, 1, 0, 1, VESK_TEXTURE_STATE_UNDEFINED, VESK_TEXTURE_STATE_COLOR_ATTACHMENT};
        const VeskBarrierGroup beforeGroup{0, 0, 0, nullptr, 1, &toTarget, 0, 0};
        const VeskBarrierDesc before{1, &beforeGroup};
        VeskRenderAttachment colour{view, 0, 1, 1, {}};
        // Green steps through 0, 0.25, 0.5 and 0.75 and starts again: with five frames submitted,
        // 5 % 4 = 1 gives 0.25. Neighbouring frames therefore differ.
        colour.clear.color[1] = float(submitted % 4) / 4;
        colour.clear.color[3] = 1;
        const VeskFramebufferDesc framebuffer{1, &colour, nullptr};
        EXPECT_EQ(veskCmdBeginGraphicsPass(device, commands, &framebuffer, &before), VESK_SUCCESS);
        // An image has to be in the present state when it is presented, so the change is recorded
        // at the end of the pass, before the submission.
        const VeskTextureBarrier toPresent{
            texture, 0, 1, 0, 1, VESK_TEXTURE_STATE_COLOR_ATTACHMENT, VESK_TEXTURE_STATE_PRESENT};
        const VeskBarrierGroup afterGroup{0, 0, 0, nullptr, 1, &toPresent, 0, 0};
        const VeskBarrierDesc after{1, &afterGroup};
        EXPECT_EQ(veskCmdEndGraphicsPass(device, commands, &after), VESK_SUCCESS);
        EXPECT_EQ(veskEndCommandBuffer(device, commands), VESK_SUCCESS);
        // Incremented before use, so the first frame signals 1, above the timeline's starting
        // value, and each later one signals a higher value.
        const uint64_t value = ++submitted;
        // The swapchain appears twice, once among the waits and once among the signals, around the
        // one command buffer. The timeline is signalled beside it for the host's own wait.
        const VeskSubmitDesc submit{0,         nullptr, nullptr,   1,      &swapchain, 1,
                                    &commands, 1,       &timeline, &value, 1,          &swapchain};
        EXPECT_EQ(veskSubmit(device, queue, &submit), VESK_SUCCESS);
        // The result is kept until after the wait. The timeline is signalled by the submission and
        // not by presentation, so the wait is right even when presentation reports an outdated
        // swapchain, and returning early would let the next draw reset commands still in use. The
        // limit of 5000 milliseconds turns a hang into a failure.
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

    // Not const, because the loop reuses it for each replacement and changes only oldSwapchain.
    VeskSwapchainDesc desc{
        VESK_PRESENT_MODE_FIFO, format, VESK_COLOR_SPACE_SRGB_NONLINEAR, VESK_TEXTURE_USAGE_RENDER_TARGET, surface,
        frames.queue,           0};
    VeskHandle swapchain = 0;
    ASSERT_EQ(veskCreateSwapchain(device, &desc, &swapchain), VESK_SUCCESS);
    // Kept to check after the loop that a replaced swapchain's handle is no longer live.
    const VeskHandle first = swapchain;
    int presented = 0, recreated = 0;
    // Eight frames have to be presented, and twenty attempts leave room for twelve that end in a
    // replacement instead.
    for (int attempt = 0; attempt < 20 && presented < 8; ++attempt) {
        if (presented == 4 && recreated == 0) {
            // The window grows after four presented frames, and XSync makes sure the server has
            // resized it before the next draw.
            XResizeWindow(x.display.get(), x.window, 400, 240);
            XSync(x.display.get(), False);
        }
        const VeskResult result = frames.draw(swapchain);
        if (result == VESK_SUCCESS) ++presented;
        // A swapchain out of date with its window, or one whose image did not come in time on a
        // busy machine, is made anew from the old one, as the renderer does.
        if (result == VESK_ERROR_OUT_OF_DATE || result == VESK_TIMEOUT || (presented == 5 && recreated == 0)) {
            // The resize may make the next draw report the swapchain out of date, leaving
            // `presented` at 4, or the frame may still go through and raise it to 5. Either way a
            // replacement is made here, the second by the last part of the condition, so the test
            // does not depend on how the driver reports a resize. The handle is then overwritten
            // with the new one.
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
    // Nothing destroyed `first` explicitly; being passed as the old swapchain was enough to end
    // its handle.
    EXPECT_EQ(veskAcquire(device, first, &texture, &view), VESK_ERROR_INVALID_HANDLE);
    const auto& vulkanDevice = *static_cast<vesk::vulkan::Device*>(device);
    const auto& record = *const_cast<vesk::vulkan::Device&>(vulkanDevice).swapchains.lookup(swapchain);
    const auto& image = *const_cast<vesk::vulkan::Device&>(vulkanDevice).textures.lookup(record.images[0].texture);
    // The replacement took its size from the window, as the descriptor carries none.
    EXPECT_EQ(image.width, 400u);
    EXPECT_EQ(image.height, 240u);
    // A swapchain's image is destroyed with its swapchain only.
    EXPECT_EQ(veskDestroyTexture(device, record.images[0].texture), VESK_ERROR_INVALID_HANDLE);
    // Presented images may still be in use, so the device is idle before the swapchain goes.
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
    // Each request has one thing wrong, and the number at the end is the expected result: 17 for
    // the format, 18 for the colour space, 16 for the present mode and 24 for a handle that is not
    // live. Adding 0x100 to the surface keeps its low byte and changes the bits above, so it names
    // a different slot.
    const Case cases[] = {
        {"format not offered", {1, VESK_FORMAT_RGBA8_UNORM + 1, 0, rt, surface, queue, 0}, 17},
        {"colour space unknown", {1, VESK_FORMAT_BGRA8_UNORM, 1, rt, surface, queue, 0}, 18},
        {"present mode unknown", {3, VESK_FORMAT_BGRA8_UNORM, 0, rt, surface, queue, 0}, 16},
        {"format outside the table", {1, 94, 0, rt, surface, queue, 0}, 17},
        {"surface not live", {1, VESK_FORMAT_BGRA8_UNORM, 0, rt, surface + 0x100, queue, 0}, 24},
        {"old swapchain not live", {1, VESK_FORMAT_BGRA8_UNORM, 0, rt, surface, queue, 0x7F01}, 24},
    };
    for (const Case& c : cases) {
        // A refused request must leave the output as it was, here 5.
        VeskHandle swapchain = 5;
        EXPECT_EQ(veskCreateSwapchain(device, &c.desc, &swapchain), c.expected) << c.what;
        EXPECT_EQ(swapchain, 5u) << c.what;
    }
}

// As in the submission tests, each test runs with the parameter false and then true.
INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeSurfaces, ::testing::Bool(), korvel::testing::validationName);

}  // namespace

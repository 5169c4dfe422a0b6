// Surfaces for X windows on lavapipe under a private Xvfb.
#include <gtest/gtest.h>

#include <memory>

#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"
#include "tests/support/xvfb_display.h"
// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#undef Bool

namespace {

using korvel::testing::Lavapipe;
using LavapipeSurfaces = Lavapipe;

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

TEST_P(LavapipeSurfaces, SurfacesAreMadeForAnXWindowAndLeftOnesGoWithTheInstance) {
    korvel::testing::XvfbDisplay xvfb;
    ASSERT_FALSE(xvfb.name().empty()) << "Xvfb did not start";
    std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(xvfb.name().c_str()));
    ASSERT_NE(display, nullptr);
    const Window window = XCreateSimpleWindow(display.get(), DefaultRootWindow(display.get()), 0, 0, 320, 200, 0, 0, 0);
    createDevice();

    const VeskNativeWindow native{display.get(), window};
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
    XDestroyWindow(display.get(), window);
}

INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeSurfaces, ::testing::Bool(), korvel::testing::validationName);

}  // namespace

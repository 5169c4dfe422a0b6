// Surface format and present-mode queries over surfaces whose offers the test chooses: the
// loader's two surface listings are replaced for the test, so every rule is met without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/swapchains.h"

// Found by lookup beside the record, which lives outside any namespace.
static bool operator==(const VeskSurfaceFormat& a, const VeskSurfaceFormat& b) {
    // Comparing vectors of formats in the expectations needs this, and both fields must match.
    return a.format == b.format && a.colorSpace == b.colorSpace;
}

namespace vesk::vulkan {
namespace {

// What the fake surface offers, and what its listings answer.
struct Offers {
    std::vector<VkSurfaceFormatKHR> formats;
    std::vector<VkPresentModeKHR> modes;
    // Any value other than VK_SUCCESS makes both listings fail with it.
    VkResult answer = VK_SUCCESS;
};
// Global because the fakes must have Vulkan's exact signatures, which leave no parameter to pass
// the test's data through.
Offers offers;

// Follows Vulkan's two-call convention: a null array asks for the count alone, otherwise count
// gives the room on entry and the number written on return.
template <class T>
VkResult list(const std::vector<T>& items, uint32_t* count, T* out) {
    // A failure returns before count is touched.
    if (offers.answer != VK_SUCCESS) return offers.answer;
    if (out == nullptr) {
        *count = static_cast<uint32_t>(items.size());
        return VK_SUCCESS;
    }
    const uint32_t written = std::min<uint32_t>(*count, static_cast<uint32_t>(items.size()));
    std::copy_n(items.begin(), written, out);
    *count = written;
    // As in Vulkan, a short array is filled as far as it goes and answered with VK_INCOMPLETE,
    // which is not an error code there. The code under test has to deal with that itself.
    return written < items.size() ? VK_INCOMPLETE : VK_SUCCESS;
}

// The calling-convention macros keep the type equal to the loader's function pointer. The device
// and surface arguments are ignored, which is why made-up handles work in these tests.
VKAPI_ATTR VkResult VKAPI_CALL fakeFormats(VkPhysicalDevice, VkSurfaceKHR, uint32_t* count, VkSurfaceFormatKHR* out) {
    return list(offers.formats, count, out);
}

VKAPI_ATTR VkResult VKAPI_CALL fakeModes(VkPhysicalDevice, VkSurfaceKHR, uint32_t* count, VkPresentModeKHR* out) {
    return list(offers.modes, count, out);
}

// A device and an instance holding one surface, with the loader's listings replaced meanwhile.
class SurfaceQueries : public ::testing::Test {
protected:
    // Fills in just what the queries need: a table with one live surface and a device that points
    // at its instance.
    void SetUp() override {
        instance.surfaces.init(4);
        // The number stands in for a Vulkan surface. It must not reach a real driver, and the
        // replaced listings see to that for these queries.
        surface = instance.surfaces.insert(reinterpret_cast<VkSurfaceKHR>(uintptr_t{0x5A}));
        device.instance = &instance;
        // The loader's entry points are variables shared by the whole process, so they are saved
        // before being overwritten.
        savedFormats = vkGetPhysicalDeviceSurfaceFormatsKHR;
        savedModes = vkGetPhysicalDeviceSurfacePresentModesKHR;
        vkGetPhysicalDeviceSurfaceFormatsKHR = &fakeFormats;
        vkGetPhysicalDeviceSurfacePresentModesKHR = &fakeModes;
        // The offers are global and would otherwise carry over from the test before, including a
        // failing answer.
        offers = {};
    }
    // Without this, later tests in the same process would still call the fakes.
    void TearDown() override {
        vkGetPhysicalDeviceSurfaceFormatsKHR = savedFormats;
        vkGetPhysicalDeviceSurfacePresentModesKHR = savedModes;
        instance.surfaces.destroy();
    }

    // Makes the count call and then the filling call, as a caller would, and checks that both
    // agree on the count. It expects success even when nothing is kept, since an empty list is a
    // valid answer here.
    std::vector<VeskSurfaceFormat> formats() {
        uint32_t count = 0;
        EXPECT_EQ(getSurfaceFormats(&device, surface, &count, nullptr), VESK_SUCCESS);
        // Filled with 77s, so an entry that was counted but never written differs from the
        // expected list.
        std::vector<VeskSurfaceFormat> listed(count, VeskSurfaceFormat{77, 77});
        EXPECT_EQ(getSurfaceFormats(&device, surface, &count, listed.data()), VESK_SUCCESS);
        EXPECT_EQ(count, listed.size());
        return listed;
    }
    // The same two calls for present modes, with the same filler.
    std::vector<uint32_t> modes() {
        uint32_t count = 0;
        EXPECT_EQ(getSurfacePresentModes(&device, surface, &count, nullptr), VESK_SUCCESS);
        std::vector<uint32_t> listed(count, 77);
        EXPECT_EQ(getSurfacePresentModes(&device, surface, &count, listed.data()), VESK_SUCCESS);
        EXPECT_EQ(count, listed.size());
        return listed;
    }

    // Declared before the device, which keeps a pointer to it, so it is destroyed after the
    // device.
    Instance instance;
    Device device;
    VeskHandle surface = 0;
    PFN_vkGetPhysicalDeviceSurfaceFormatsKHR savedFormats = nullptr;
    PFN_vkGetPhysicalDeviceSurfacePresentModesKHR savedModes = nullptr;
};

constexpr VkColorSpaceKHR kSrgb = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
// Pairs a known format with another colour space, to show that the format alone does not decide
// whether a pair is kept.
constexpr VkColorSpaceKHR kP3 = VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT;

// Pairs are filtered and translated but never sorted. In the third case the P3 pair is dropped
// although its format is the preferred one, the float format becomes 21 and sRGB BGRA becomes 32,
// so the preferred format falls back to 21, the first pair kept.
TEST_F(SurfaceQueries, FormatsAreKeptInTheSurfacesOrderAndTheUnormBgraPairIsPreferred) {
    struct Case {
        const char* what;
        std::vector<VkSurfaceFormatKHR> offered;
        std::vector<uint32_t> kept;  // Vesk formats, each with sRGB non-linear
        VeskResult preferredResult;
        uint32_t preferred;
    };
    const Case cases[] = {
        {"unorm BGRA after another kept pair",
         {{VK_FORMAT_R8G8B8A8_SRGB, kSrgb}, {VK_FORMAT_B8G8R8A8_UNORM, kSrgb}},
         {33, 31},
         VESK_SUCCESS,
         31},
        {"all five, unknown formats and other colour spaces between them",
         {{VK_FORMAT_A2B10G10R10_UNORM_PACK32, kSrgb},
          {VK_FORMAT_R16G16B16A16_SFLOAT, kSrgb},
          {VK_FORMAT_B8G8R8A8_UNORM, kP3},
          {VK_FORMAT_B8G8R8A8_SRGB, kSrgb},
          {VK_FORMAT_R8G8B8A8_UNORM, kSrgb},
          {VK_FORMAT_R8G8B8A8_SRGB, kSrgb},
          {VK_FORMAT_R5G6B5_UNORM_PACK16, kSrgb},
          {VK_FORMAT_B8G8R8A8_UNORM, kSrgb}},
         {21, 32, 9, 33, 31},
         VESK_SUCCESS,
         31},
        {"no unorm BGRA: the first kept pair",
         {{VK_FORMAT_B8G8R8A8_UNORM, kP3}, {VK_FORMAT_R16G16B16A16_SFLOAT, kSrgb}, {VK_FORMAT_B8G8R8A8_SRGB, kSrgb}},
         {21, 32},
         VESK_SUCCESS,
         21},
        {"nothing Vesk makes swapchains of",
         {{VK_FORMAT_B8G8R8A8_UNORM, kP3}, {VK_FORMAT_R5G6B5_UNORM_PACK16, kSrgb}},
         {},
         VESK_ERROR_SURFACE_UNAVAILABLE,
         0},
        {"no formats at all", {}, {}, VESK_ERROR_SURFACE_UNAVAILABLE, 0},
    };
    for (const Case& c : cases) {
        offers.formats = c.offered;
        std::vector<VeskSurfaceFormat> expected;
        // The table lists formats alone; each kept pair gets the one colour space that passes the
        // filter.
        for (const uint32_t format : c.kept) expected.push_back({format, VESK_COLOR_SPACE_SRGB_NONLINEAR});
        EXPECT_EQ(formats(), expected) << c.what;
        uint32_t preferred = 0;
        // With nothing kept, the listing above succeeds with an empty list while this query fails,
        // because it has no format to return.
        EXPECT_EQ(getPreferredSurfaceFormat(&device, surface, &preferred), c.preferredResult) << c.what;
        EXPECT_EQ(preferred, c.preferred) << c.what;
    }
}

// The numbers are Vesk's own: immediate is 0, FIFO 1 and mailbox 2. Vulkan numbers mailbox 1 and
// FIFO 2, so passing its values through unchanged would fail the first case. Without mailbox the
// first kept mode wins, even when that is immediate and FIFO is offered too.
TEST_F(SurfaceQueries, ModesAreKeptInTheSurfacesOrderAndMailboxIsPreferred) {
    struct Case {
        const char* what;
        std::vector<VkPresentModeKHR> offered;
        std::vector<uint32_t> kept;
        VeskResult preferredResult;
        uint32_t preferred;
    };
    const Case cases[] = {
        {"mailbox after FIFO", {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_MAILBOX_KHR}, {1, 2}, VESK_SUCCESS, 2},
        {"no mailbox: the first kept mode",
         {VK_PRESENT_MODE_FIFO_RELAXED_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_FIFO_KHR},
         {0, 1},
         VESK_SUCCESS,
         0},
        {"all three and the relaxed one",
         {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_FIFO_KHR,
          VK_PRESENT_MODE_FIFO_RELAXED_KHR},
         {0, 2, 1},
         VESK_SUCCESS,
         2},
        {"only modes Vesk does not name",
         {VK_PRESENT_MODE_FIFO_RELAXED_KHR, VK_PRESENT_MODE_SHARED_DEMAND_REFRESH_KHR},
         {},
         VESK_ERROR_NO_PRESENT_MODE,
         9},
    };
    for (const Case& c : cases) {
        offers.modes = c.offered;
        EXPECT_EQ(modes(), c.kept) << c.what;
        // No mode has the number 9, so the last case, which expects 9 together with its error,
        // shows that a failed query leaves the output alone.
        uint32_t preferred = 9;
        EXPECT_EQ(getPreferredPresentMode(&device, surface, &preferred), c.preferredResult) << c.what;
        EXPECT_EQ(preferred, c.preferred) << c.what;
    }
}

// Unlike Vulkan's own listings, these queries write no partial list: too little room is an error
// that changes neither the array nor the count.
TEST_F(SurfaceQueries, AnArrayShorterThanTheListGetsNothingAndALongerOneKeepsItsTail) {
    offers.formats = {{VK_FORMAT_B8G8R8A8_SRGB, kSrgb}, {VK_FORMAT_B8G8R8A8_UNORM, kSrgb}};
    // Three modes are offered but two are kept, so the count reported further down must be that of
    // the filtered list.
    offers.modes = {VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_FIFO_RELAXED_KHR, VK_PRESENT_MODE_MAILBOX_KHR};

    VeskSurfaceFormat pairs[3] = {{7, 7}, {7, 7}, {7, 7}};
    // Room for one pair where two are kept.
    uint32_t count = 1;
    EXPECT_EQ(getSurfaceFormats(&device, surface, &count, pairs), VESK_ERROR_BACKEND);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(pairs[0], (VeskSurfaceFormat{7, 7}));
    count = 3;
    EXPECT_EQ(getSurfaceFormats(&device, surface, &count, pairs), VESK_SUCCESS);
    EXPECT_EQ(count, 2u);
    // Offered order again, sRGB before unorm BGRA; the colour space 0 is
    // VESK_COLOR_SPACE_SRGB_NONLINEAR.
    EXPECT_EQ(pairs[0], (VeskSurfaceFormat{32, 0}));
    EXPECT_EQ(pairs[1], (VeskSurfaceFormat{31, 0}));
    // The entry past the returned count keeps its filler.
    EXPECT_EQ(pairs[2], (VeskSurfaceFormat{7, 7}));

    uint32_t listed[3] = {7, 7, 7};
    count = 1;
    EXPECT_EQ(getSurfacePresentModes(&device, surface, &count, listed), VESK_ERROR_BACKEND);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(listed[0], 7u);
    count = 3;
    EXPECT_EQ(getSurfacePresentModes(&device, surface, &count, listed), VESK_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(listed[0], 1u);
    EXPECT_EQ(listed[1], 2u);
    EXPECT_EQ(listed[2], 7u);
}

// Both listings are set to succeed at first, so the errors in the loop can come only from the
// handle or the missing output.
TEST_F(SurfaceQueries, SurfacesNotLiveMissingOutputsAndFailedListingsGiveTheirCodes) {
    offers.formats = {{VK_FORMAT_B8G8R8A8_UNORM, kSrgb}};
    offers.modes = {VK_PRESENT_MODE_FIFO_KHR};
    // A handle that was live once and must no longer be accepted after its release.
    const VeskHandle released = instance.surfaces.insert(reinterpret_cast<VkSurfaceKHR>(uintptr_t{0x5B}));
    ASSERT_EQ(instance.surfaces.release(released), VESK_SUCCESS);
    // The last two are the live handle with its value altered, so a lookup that ignored the
    // changed bits would wrongly find the surface.
    const VeskHandle dead[] = {0, released, surface + 0x100, surface | uint64_t{1} << 32};
    struct Case {
        const char* what;
        VeskHandle surface;
        bool output;
        VeskResult expected;
    };
    std::vector<Case> cases;
    for (const VeskHandle handle : dead) cases.push_back({"surface not live", handle, true, VESK_ERROR_INVALID_HANDLE});
    // The surface is live here; a null output gives the same code as a dead handle.
    cases.push_back({"no output", surface, false, VESK_ERROR_INVALID_HANDLE});
    for (const Case& c : cases) {
        uint32_t count = 5, value = 5;
        // The cases without output pass null for the count in the listings and for the single
        // value in the preferred queries.
        uint32_t* out = c.output ? &count : nullptr;
        uint32_t* one = c.output ? &value : nullptr;
        EXPECT_EQ(getSurfaceFormats(&device, c.surface, out, nullptr), c.expected) << c.what << " " << c.surface;
        EXPECT_EQ(getSurfacePresentModes(&device, c.surface, out, nullptr), c.expected) << c.what << " " << c.surface;
        EXPECT_EQ(getPreferredSurfaceFormat(&device, c.surface, one), c.expected) << c.what << " " << c.surface;
        EXPECT_EQ(getPreferredPresentMode(&device, c.surface, one), c.expected) << c.what << " " << c.surface;
        // The outputs keep their 5 on every refusal.
        EXPECT_EQ(count, 5u) << c.what;
        EXPECT_EQ(value, 5u) << c.what;
    }

    // A surface the loader has lost is a failure it reported.
    offers.answer = VK_ERROR_SURFACE_LOST_KHR;
    // From here the handle is live and the outputs are present, so the error comes from the
    // listing. All four queries turn it into the general backend code.
    uint32_t count = 5, value = 5;
    EXPECT_EQ(getSurfaceFormats(&device, surface, &count, nullptr), VESK_ERROR_BACKEND);
    EXPECT_EQ(getSurfacePresentModes(&device, surface, &count, nullptr), VESK_ERROR_BACKEND);
    EXPECT_EQ(getPreferredSurfaceFormat(&device, surface, &value), VESK_ERROR_BACKEND);
    EXPECT_EQ(getPreferredPresentMode(&device, surface, &value), VESK_ERROR_BACKEND);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(value, 5u);
}

}  // namespace
}  // namespace vesk::vulkan

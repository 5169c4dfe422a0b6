// Vulkan results as Vesk results, and the device-lost report, on a device object whose fault
// query is a fake: no device here reports faults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/vesk/vulkan/results.h"

namespace vesk::vulkan {
namespace {

// A Vulkan result goes through translateResult on a bare Device, and whatever it reports comes
// back through the instance's callback into a shared list. A fake fault query supplies made-up
// fault details and counts its calls, so the tests can tell a repeated report from a single one.
// The fixture resets both the list and the counter before each test.
struct Seen {
    int32_t id;
    std::string idName;
    std::string text;
};
std::vector<Seen> seen;
int faultQueries = 0;

void collect(const VeskMessage* message, void*) {
    EXPECT_EQ(message->isError, 1u);
    EXPECT_EQ(message->kind, 0u);
    seen.push_back({message->id, message->idName, message->text});
}

// This follows Vulkan's two-call pattern: without info it gives only the counts, and with info it
// fills the arrays the caller has sized from them. One full report therefore costs two queries.
VKAPI_ATTR VkResult VKAPI_CALL fakeFaultInfo(VkDevice, VkDeviceFaultCountsEXT* counts, VkDeviceFaultInfoEXT* info) {
    ++faultQueries;
    if (info == nullptr) {
        counts->addressInfoCount = 1;
        counts->vendorInfoCount = 1;
        return VK_SUCCESS;
    }
    std::strcpy(info->description, "page fault");
    info->pAddressInfos[0] = {VK_DEVICE_FAULT_ADDRESS_TYPE_READ_INVALID_EXT, 0xdead0000, 0xfff};
    // Fills the description up to its last byte, which holds the terminator. The test expects all
    // 255 letters and the codes after them, so the message text must not be cut at the length of
    // the description.
    std::memset(info->pVendorInfos[0].description, 'v', sizeof info->pVendorInfos[0].description - 1);
    info->pVendorInfos[0].description[sizeof info->pVendorInfos[0].description - 1] = 0;
    info->pVendorInfos[0].vendorFaultCode = 0x12;
    info->pVendorInfos[0].vendorFaultData = 0x34;
    // The fill ends with VK_INCOMPLETE rather than success, and the test still expects all the
    // details to be reported.
    return VK_INCOMPLETE;
}

class VulkanResults : public ::testing::Test {
protected:
    // The fault query stays unset here; a test that wants fault details installs the fake itself.
    void SetUp() override {
        seen.clear();
        faultQueries = 0;
        instance.callback = &collect;
        device.instance = &instance;
        device.scratch.init(256);
    }
    Instance instance;
    Device device;
};

TEST_F(VulkanResults, VulkanResultsTranslateToVeskResults) {
    struct Case {
        VkResult vulkan;
        VeskResult vesk;
    };
    const Case cases[] = {
        {VK_SUCCESS, 0},
        {VK_SUBOPTIMAL_KHR, 0},
        {VK_NOT_READY, 12},
        {VK_TIMEOUT, 12},
        {VK_ERROR_OUT_OF_DATE_KHR, 19},
        {VK_ERROR_OUT_OF_DEVICE_MEMORY, 27},
        {VK_ERROR_INITIALIZATION_FAILED, 27},
        {VK_INCOMPLETE, 27},
    };
    for (const Case& c : cases) EXPECT_EQ(translateResult(device, c.vulkan), c.vesk) << c.vulkan;
    EXPECT_FALSE(device.lost);
}

TEST_F(VulkanResults, DeviceLossIsReportedOnceAndEveryLaterResultIsTwentyNine) {
    device.vk.vkGetDeviceFaultInfoEXT = &fakeFaultInfo;
    EXPECT_EQ(translateResult(device, VK_ERROR_DEVICE_LOST), VESK_ERROR_DEVICE_LOST);
    EXPECT_TRUE(device.lost);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].id, -4);
    EXPECT_EQ(seen[0].idName, "device lost");
    EXPECT_EQ(seen[0].text, "page fault");
    EXPECT_EQ(seen[1].id, VK_DEVICE_FAULT_ADDRESS_TYPE_READ_INVALID_EXT);
    EXPECT_EQ(seen[1].text, "GPU address 0xdead0000 (precision 0xfff)");
    EXPECT_EQ(seen[2].id, -4);
    EXPECT_EQ(seen[2].text, std::string(255, 'v') + " [code 0x12, data 0x34]");
    EXPECT_EQ(faultQueries, 2);

    // Once lost is set it outranks the incoming result, so even VK_SUCCESS comes back as a lost
    // device, with no new message or query.
    for (VkResult later : {VK_SUCCESS, VK_ERROR_DEVICE_LOST, VK_TIMEOUT})
        EXPECT_EQ(translateResult(device, later), VESK_ERROR_DEVICE_LOST) << later;
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(faultQueries, 2);
}

TEST_F(VulkanResults, WithoutTheFaultQueryOrACallbackNothingIsSentButTheLossStands) {
    EXPECT_EQ(translateResult(device, VK_ERROR_DEVICE_LOST), VESK_ERROR_DEVICE_LOST);
    EXPECT_TRUE(seen.empty());
    // The first device had a callback but no query; this one has a query but no callback. The
    // count of 0 shows that the query is not made when nobody would receive its answer.
    Device other;
    Instance silent;
    other.instance = &silent;
    other.vk.vkGetDeviceFaultInfoEXT = &fakeFaultInfo;
    EXPECT_EQ(translateResult(other, VK_ERROR_DEVICE_LOST), VESK_ERROR_DEVICE_LOST);
    EXPECT_EQ(faultQueries, 0);
}

}  // namespace
}  // namespace vesk::vulkan

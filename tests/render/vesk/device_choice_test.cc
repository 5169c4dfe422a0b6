// The Vulkan device choice on described devices that lavapipe cannot stand for.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "render/vesk/vulkan/device.h"
#include "render/vesk/vulkan/device_features.h"
#include "render/vesk/vulkan/physical_device.h"
#include "render/vesk/vulkan/queue_families.h"

namespace vesk::vulkan {
namespace {

// Builds a zeroed device record with the baseline feature set and, unless told otherwise, geometry
// and tessellation shaders too. Two described devices therefore differ only in what a test passes,
// and the limits and name stay zero.
VeskDeviceInfo described(uint32_t type, uint8_t mesh = 0, uint8_t rayTracing = 0, uint8_t geometry = 1,
                         uint8_t tessellation = 1) {
    VeskDeviceInfo info{};
    info.type = type;
    info.baselineFeature = 1;
    info.meshShader = mesh;
    info.rayTracing = rayTracing;
    info.geometryShader = geometry;
    info.tessellationShader = tessellation;
    return info;
}

// A CPU device with the default features scores 12, so the preferred type is worth 1000 more
// (1012) and the other GPU type 100 more (112). The last row turns geometry and tessellation off
// and mesh shading and ray tracing on, which gives 30, so features can rank devices of weak types
// but not outweigh a GPU type.
TEST(DeviceScore, TypeScoresFollowThePreferenceAndFeaturesAddToThem) {
    struct Case {
        uint32_t preference;
        VeskDeviceInfo info;
        uint32_t score;
    };
    const Case cases[] = {
        {VESK_DEVICE_PREFERENCE_DEFAULT, described(VESK_DEVICE_TYPE_DISCRETE), 1012},
        {VESK_DEVICE_PREFERENCE_HIGH_PERFORMANCE, described(VESK_DEVICE_TYPE_INTEGRATED), 112},
        {VESK_DEVICE_PREFERENCE_LOW_POWER, described(VESK_DEVICE_TYPE_DISCRETE), 112},
        {VESK_DEVICE_PREFERENCE_LOW_POWER, described(VESK_DEVICE_TYPE_INTEGRATED), 1012},
        {VESK_DEVICE_PREFERENCE_DEFAULT, described(VESK_DEVICE_TYPE_CPU), 12},
        {VESK_DEVICE_PREFERENCE_DEFAULT, described(VESK_DEVICE_TYPE_OTHER, 1, 1, 0, 0), 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scorePhysicalDevice(c.preference, c.info), c.score) << c.preference << " " << c.info.type;
}

// The integrated device comes first, so index 1 can only come from comparing scores, not from
// taking the first entry. Low power then has to return to index 0.
TEST(DeviceScore, PreferencePicksTheDiscreteOrTheIntegratedDevice) {
    const std::vector<VeskDeviceInfo> devices{described(VESK_DEVICE_TYPE_INTEGRATED),
                                              described(VESK_DEVICE_TYPE_DISCRETE)};
    EXPECT_EQ(pickBestDevice(VESK_DEVICE_PREFERENCE_DEFAULT, devices), 1);
    EXPECT_EQ(pickBestDevice(VESK_DEVICE_PREFERENCE_HIGH_PERFORMANCE, devices), 1);
    EXPECT_EQ(pickBestDevice(VESK_DEVICE_PREFERENCE_LOW_POWER, devices), 0);
}

// Both devices score the same and index 0 is expected, so a later device must score strictly
// higher to replace an earlier one. The result is signed because an empty list answers -1.
TEST(DeviceScore, TheFirstOfEquallyScoredDevicesWinsAndNoDeviceGivesNone) {
    const std::vector<VeskDeviceInfo> devices{described(VESK_DEVICE_TYPE_CPU), described(VESK_DEVICE_TYPE_CPU)};
    EXPECT_EQ(pickBestDevice(VESK_DEVICE_PREFERENCE_DEFAULT, devices), 0);
    EXPECT_EQ(pickBestDevice(VESK_DEVICE_PREFERENCE_DEFAULT, {}), -1);
}

// The expected numbers are literals, which pins the values themselves. Vulkan numbers its types
// differently (discrete is 2 there, 0 here), so a cast could not replace the mapping. Virtual and
// other devices share 4.
TEST(DeviceTypes, VulkanTypesMapToVeskTypesAndThreeIsNeverMade) {
    EXPECT_EQ(veskDeviceType(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU), 0u);
    EXPECT_EQ(veskDeviceType(VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU), 1u);
    EXPECT_EQ(veskDeviceType(VK_PHYSICAL_DEVICE_TYPE_CPU), 2u);
    EXPECT_EQ(veskDeviceType(VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU), 4u);
    EXPECT_EQ(veskDeviceType(VK_PHYSICAL_DEVICE_TYPE_OTHER), 4u);
}

constexpr uint32_t kGraphics = VK_QUEUE_GRAPHICS_BIT, kCompute = VK_QUEUE_COMPUTE_BIT,
                   kTransfer = VK_QUEUE_TRANSFER_BIT, kProtected = VK_QUEUE_PROTECTED_BIT;

// The family also has the compute and transfer bits, yet the second and third engines get index -1
// and count 0: they take only families without the graphics bit.
TEST(QueueFamilyChoice, OneUniversalFamilyServesOnlyTheMainEngine) {
    const QueueFamilies chosen = pickQueueFamilies({{kGraphics | kCompute | kTransfer, 1}});
    EXPECT_EQ(chosen.index, (std::array<int32_t, 3>{0, -1, -1}));
    EXPECT_EQ(chosen.count, (std::array<uint32_t, 3>{1, 0, 0}));
}

// Main: families 0 and 5 tie with one queue, and the earlier stays. Compute: family 2 has 8 queues
// but is protected, so family 4 with 4 wins. Transfer: families 3 and 6 tie with 2, so 3 stays;
// family 4 has more queues but also compute, which rules it out here.
TEST(QueueFamilyChoice, EachEngineTakesTheQualifyingFamilyWithStrictlyMostQueues) {
    const QueueFamilies chosen = pickQueueFamilies({
        {kGraphics | kCompute | kTransfer, 1},
        {kTransfer, 1},
        {kCompute | kTransfer | kProtected, 8},
        {kTransfer, 2},
        {kCompute | kTransfer, 4},
        {kGraphics | kCompute | kTransfer, 1},
        {kTransfer, 2},
    });
    EXPECT_EQ(chosen.index, (std::array<int32_t, 3>{0, 4, 3}));
    EXPECT_EQ(chosen.count, (std::array<uint32_t, 3>{1, 4, 2}));
}

// The main engine needs graphics and compute in one family. Here they are split over two, so it
// gets -1 while family 0 still serves compute.
TEST(QueueFamilyChoice, ADeviceWithoutAMainFamilyHasNoMainQueues) {
    const QueueFamilies chosen = pickQueueFamilies({{kCompute | kTransfer, 2}, {kGraphics | kTransfer, 1}});
    EXPECT_EQ(chosen.index, (std::array<int32_t, 3>{-1, 0, -1}));
}

// The result follows the function's own order, not the order of the input: maintenance4 is listed
// fourth but comes out second. The unknown name is dropped, and the swapchain appears although the
// input does not list it.
TEST(DeviceExtensions, SwapchainComesFirstThenTheListedOptionalOnesInTheirOrder) {
    const std::vector<std::string_view> listed{"VK_EXT_descriptor_buffer", "VK_KHR_dynamic_rendering", "VK_EXT_unknown",
                                               "VK_KHR_maintenance4", "VK_EXT_device_fault"};
    EXPECT_EQ(enabledDeviceExtensions(listed),
              (std::vector<std::string_view>{"VK_KHR_swapchain", "VK_KHR_maintenance4", "VK_KHR_dynamic_rendering",
                                             "VK_EXT_descriptor_buffer", "VK_EXT_device_fault"}));
}

TEST(DeviceFeatureChain, OnlyStructuresOfEnabledExtensionsJoinTheChain) {
    DeviceFeatures features;
    // The shader draw parameters structure is expected at the head of the chain although no name
    // here asks for it, and the swapchain extension adds no structure.
    features.link({"VK_KHR_swapchain", "VK_KHR_dynamic_rendering", "VK_EXT_descriptor_buffer"});
    std::vector<VkStructureType> chain;
    // Each structure in a Vulkan chain starts with sType and pNext, so the base type can walk it
    // without knowing the concrete types.
    for (auto* s = static_cast<VkBaseOutStructure*>(features.core.pNext); s != nullptr; s = s->pNext)
        chain.push_back(s->sType);
    EXPECT_EQ(chain, (std::vector<VkStructureType>{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SHADER_DRAW_PARAMETERS_FEATURES,
                                                   VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DYNAMIC_RENDERING_FEATURES,
                                                   VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_BUFFER_FEATURES_EXT}));
}

TEST(DeviceFeatureChain, EachRequiredFeatureMissingRefusesTheDevice) {
    const auto all = [](DeviceFeatures& f) {
        f.dynamicRendering.dynamicRendering = VK_TRUE;
        f.descriptorBuffer.descriptorBuffer = VK_TRUE;
        f.bufferDeviceAddress.bufferDeviceAddress = VK_TRUE;
    };
    DeviceFeatures complete;
    all(complete);
    EXPECT_TRUE(complete.hasRequired());
    // Each pass starts from the complete set and clears one feature, so a check that forgot that
    // feature would accept the device and fail here. The complete set is accepted first, which
    // ties each refusal to the cleared feature.
    for (int missing = 0; missing < 3; ++missing) {
        DeviceFeatures features;
        all(features);
        if (missing == 0) features.dynamicRendering.dynamicRendering = VK_FALSE;
        if (missing == 1) features.descriptorBuffer.descriptorBuffer = VK_FALSE;
        if (missing == 2) features.bufferDeviceAddress.bufferDeviceAddress = VK_FALSE;
        EXPECT_FALSE(features.hasRequired()) << missing;
    }
}

// Without task shading, adjust() must clear mesh shading together with the two features that build
// on it. It also clears the vendor binary flag but keeps device fault itself.
TEST(DeviceFeatureChain, MeshShadingWithoutTaskShadingIsNotEnabled) {
    DeviceFeatures features;
    features.meshShader.meshShader = VK_TRUE;
    features.meshShader.multiviewMeshShader = VK_TRUE;
    features.meshShader.primitiveFragmentShadingRateMeshShader = VK_TRUE;
    features.deviceFault.deviceFault = VK_TRUE;
    features.deviceFault.deviceFaultVendorBinary = VK_TRUE;
    features.adjust();
    EXPECT_FALSE(features.meshShader.meshShader);
    EXPECT_FALSE(features.meshShader.multiviewMeshShader);
    EXPECT_FALSE(features.meshShader.primitiveFragmentShadingRateMeshShader);
    EXPECT_TRUE(features.deviceFault.deviceFault);
    EXPECT_FALSE(features.deviceFault.deviceFaultVendorBinary);

    // The counterpart: with both stages present mesh shading survives, so adjust() does not simply
    // clear it.
    DeviceFeatures both;
    both.meshShader.meshShader = VK_TRUE;
    both.meshShader.taskShader = VK_TRUE;
    both.adjust();
    EXPECT_TRUE(both.meshShader.meshShader);
}

}  // namespace
}  // namespace vesk::vulkan

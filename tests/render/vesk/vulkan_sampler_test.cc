// Anisotropic samplers on lavapipe: enabled because the device offers them, refused with 1 where a
// device lacks them and with 24 beyond the device's limit, before anything reaches Vulkan.
#include <gtest/gtest.h>

#include "render/vesk/vesk_ops.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/support/lavapipe.h"

namespace {

using korvel::testing::Lavapipe;
using LavapipeSamplers = Lavapipe;

VeskSamplerDesc anisotropic(uint32_t maxAnisotropy) { return {1, 1, 1, 0, 0, 0, 0.0f, 4.0f, maxAnisotropy, 0, 0}; }

TEST_P(LavapipeSamplers, AnisotropyIsEnabledWhereOfferedAndRefusedBeyondTheLimitOrWithoutIt) {
    createDevice();
    auto& vulkan = *static_cast<vesk::vulkan::Device*>(device);
    ASSERT_TRUE(vulkan.samplerAnisotropy) << "lavapipe offers anisotropic filtering";
    ASSERT_GE(vulkan.maxSamplerAnisotropy, 4.0f);
    VeskHandle sampler = 0;
    // The validated run fails here unless the device was made with the feature.
    const VeskSamplerDesc four = anisotropic(4);
    ASSERT_EQ(veskCreateSampler(device, &four, &sampler), VESK_SUCCESS);
    EXPECT_EQ(device->ops->destroySampler(device, sampler), VESK_SUCCESS);

    struct Case {
        bool offered;
        uint32_t maxAnisotropy;
        VeskResult result;
    };
    const uint32_t beyond = static_cast<uint32_t>(vulkan.maxSamplerAnisotropy) + 1;
    const Case cases[] = {
        {true, beyond, VESK_ERROR_INVALID_HANDLE},
        {false, 4, VESK_ERROR_NOT_SUPPORTED},
        {false, beyond, VESK_ERROR_NOT_SUPPORTED},
        {false, 1, VESK_SUCCESS},
        {false, 0, VESK_SUCCESS},
    };
    for (const Case& c : cases) {
        vulkan.samplerAnisotropy = c.offered;
        const VeskSamplerDesc desc = anisotropic(c.maxAnisotropy);
        VeskHandle made = 7;
        EXPECT_EQ(veskCreateSampler(device, &desc, &made), c.result) << c.offered << " " << c.maxAnisotropy;
        if (c.result != VESK_SUCCESS) {
            EXPECT_EQ(made, 7u) << c.offered << " " << c.maxAnisotropy;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Vulkan, LavapipeSamplers, ::testing::Bool(), korvel::testing::validationName);

}  // namespace

// A device object without mesh shading or ray tracing, as many real GPUs are: the slots that need
// them answer 1 before they read anything or reach Vulkan, whose table here is empty.
#include <gtest/gtest.h>

#include <functional>

#include "render/vesk/vulkan/device.h"
#include "render/vesk/vulkan/mesh_pipelines.h"

namespace vesk::vulkan {
namespace {

TEST(MissingFeatures, SlotsOfAFeatureTheDeviceLacksAnswerOne) {
    Device device;
    VeskDeviceOps ops{};
    addMeshOps(ops);
    struct Case {
        const char* what;
        std::function<VeskResult()> call;
    };
    VeskHandle out = 5;
    const VeskMeshPipelineDesc mesh{};
    const Case cases[] = {
        {"mesh pipeline", [&] { return ops.createMeshPipeline(&device, &mesh, &out); }},
        {"mesh draw", [&] { return ops.cmdDrawMeshTasks(&device, 1, 1, 1, 1); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), VESK_ERROR_NOT_SUPPORTED) << c.what;
    EXPECT_EQ(out, 5u);
}

}  // namespace
}  // namespace vesk::vulkan

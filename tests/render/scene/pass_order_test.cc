// The order of a scene frame's passes, as the device's Vulkan table receives them: the passes
// write separate images, so a picture cannot show their order.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "render/scene/procedural_mesh.h"
#include "render/renderer/renderer.h"
#include "render/renderer/access.h"
#include "render/renderer/impl.h"
#include "render/scene/scene.h"
#include "render/vesk/vulkan/vulkan_objects.h"
#include "tests/render/support/full_scene.h"

namespace korvel {
namespace {

using testing::sceneAssets;
using ScenePassOrder = testing::FullSceneOnLavapipe;

// The first colour target of each pass begun, or its depth target when it has no colour.
std::vector<VkImageView> begun;
// The device's own entry point, which spyBegin forwards to. It is a global because a Vulkan
// function pointer carries no state of its own.
PFN_vkCmdBeginRendering realBegin;

// Stands in for vkCmdBeginRendering: it notes the target, then makes the real call so the frame is
// still recorded properly. A pass without colour must have a depth attachment, since that pointer
// is then followed unchecked.
void VKAPI_PTR spyBegin(VkCommandBuffer commands, const VkRenderingInfo* info) {
    begun.push_back(info->colorAttachmentCount != 0 ? info->pColorAttachments[0].imageView
                                                    : info->pDepthAttachment->imageView);
    realBegin(commands, info);
}

// Draws the same frame twice and records only the second. The first creates the images, whose
// views can then be given names.
TEST_P(ScenePassOrder, PassesGoShadowSceneSilhouetteOverviewVolumesBloomThenTheFinalPass) {
    Renderer renderer(nullptr, sceneAssets, GetParam(), 0);
    Renderer::Impl& impl = RendererAccess::impl(renderer);
    DrawItem box;
    box.mesh = registerSceneMesh(renderer, unitBoxMesh());
    box.flags |= drawOutlined;
    const std::vector<DrawItem> draws{box};
    const std::vector<Light> lights{{{0, 1, 1}, 2, {1, 1, 1}, 2, {0, 0, -1}, -1, -1}};
    SceneSettings settings;
    ColliderVolume volume;
    volume.shape.size = {0.5f, 0.5f, 0.5f};
    settings.volumes = {volume};
    const Camera camera{{3, 2, 4}, {0, 0.5f, 0}, {0, 1, 0}, 0.8f, 0.1f, 100, 0};
    const SceneFrame frame{camera, lights, draws, settings, {}, {}, {}};
    // The first frame makes the meshes resident and the overlay images.
    drawSceneFrame(renderer, 32, 24, frame, nullptr, -1, {});

    auto& device = *static_cast<vesk::vulkan::Device*>(impl.device);
    // Filled after the first frame, and valid for the second because the frame size is unchanged.
    std::map<VkImageView, std::string> names;
    const auto name = [&](const TextureRecord& t, const char* n) {
        names[device.textureViews.lookup(t.view)->view] = n;
    };
    const SceneResources& s = impl.scene;
    name(s.shadowMap, "shadow");
    name(s.targets.colour, "scene");
    name(s.silhouette.colour, "silhouette");
    name(s.overviewImage, "overview");
    name(s.volume.colour, "volumes");
    name(s.targets.bright, "bright");
    name(s.targets.blur, "horizontal");
    name(s.targets.bloom, "vertical");
    name(impl.finalImage, "final");
    // The list outlives a test run, and this test runs once per parameter; without this the second
    // run would start with the passes of the first.
    begun.clear();
    // Saved before the table entry is replaced, or the spy would have nothing to call.
    realBegin = device.vk.vkCmdBeginRendering;
    device.vk.vkCmdBeginRendering = &spyBegin;
    drawSceneFrame(renderer, 32, 24, frame, nullptr, -1, {});
    // Put back at once, so later calls through this device bypass the spy.
    device.vk.vkCmdBeginRendering = realBegin;

    std::vector<std::string> order;
    // An unnamed target becomes "unknown" instead of being dropped, so an extra pass also fails
    // the comparison. The count comes first because indexing the map would insert an empty name.
    for (const VkImageView view : begun) order.push_back(names.count(view) != 0 ? names[view] : "unknown");
    EXPECT_EQ(order, (std::vector<std::string>{"shadow", "scene", "silhouette", "overview", "volumes", "bright",
                                               "horizontal", "vertical", "final"}));
}

INSTANTIATE_TEST_SUITE_P(ScenePassOrder, ScenePassOrder, ::testing::Bool(), testing::validationName);

}  // namespace
}  // namespace korvel

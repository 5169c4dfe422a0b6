/*
 * Checks, without a renderer, how scene items become draws: which passes and views see an item,
 * how draws sort into batches, and how instances, palettes and outline colours are packed.
 * DrawScene holds the camera, meshes, capture matrices and limits that prepare() hands to
 * prepareDraws, and itemAt() makes the items that go in. Results are read back by batch key and by
 * position in the instance list, so expected values depend on both the key order and the input
 * order. The smaller packing and checking functions are also called directly.
 */
#include "render/scene/draws.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "render/scene/camera.h"
#include "tests/render/scene/towards_origin.h"

namespace korvel {
namespace {

struct DrawScene {
    Camera camera;
    CameraMatrices matrices;
    std::vector<MeshBounds> meshes;
    std::vector<Mat4> captures;
    SceneLimits limits;

    DrawScene() {
        camera = towardsOrigin();
        matrices = cameraMatrices(camera, 1, SceneSettings{});
        // Both meshes are unit boxes about the origin. Mesh 0 is rigid; mesh 1 is skinned and
        // needs a palette of at least two joints, so an item that picks it without one makes
        // prepare() throw.
        meshes = {{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, 0, false}, {{0, 0, 0}, {0.5f, 0.5f, 0.5f}, 2, true}};
        // Capture view 0 sees what the camera sees; capture view 1 a box around (1000, 0, 0).
        WorldView away;
        // This view's box is centred 1000 units away, with an extent of 10 and a depth of 100, so
        // it holds nothing placed near the origin.
        away.orthographic = true;
        away.extent = 10;
        away.depth = 100;
        captures = {matrices.vp, captureViewMatrix(away, {1000, 0, 0})};
        limits.maxStorageBufferRange = 1u << 20;
    }

    // Reads the scene as it stands at the call, so a test can lower a limit first and can prepare
    // several item lists from one DrawScene.
    PreparedDraws prepare(const std::vector<DrawItem>& items) const {
        return prepareDraws(items, meshes, matrices, camera.eye, captures, limits);
    }
};

Mat4 moved(Vec3 to) { return composeTransform(to, {}, {1, 1, 1}); }

// Fields not set here keep their defaults: mesh 0, texture -1, opaque, no palette and no capture
// views. Without flags such an item lands in the opaque pass alone.
DrawItem itemAt(Vec3 to, uint32_t flags = 0) {
    DrawItem item;
    item.transform = moved(to);
    item.flags = flags;
    return item;
}

struct PassView {
    uint32_t pass, view, count;
};

// Culling is done per pass and view, so one item can give several batches, or none.
TEST(SceneDrawsTest, EachItemGoesToThePassesThatSeeIt) {
    struct Case {
        const char* what;
        DrawItem item;
        std::vector<PassView> batches;
    };
    DrawItem near = itemAt({0, 0, 0}, drawCastsShadow), nearEnough = near, tooFar = near, bothCaptures = near;
    // The distance limit governs the camera's view but not the shadow pass: at 5 the box is no
    // longer drawn yet still casts its shadow, at 10.5 it does both.
    near.maxDistance = 5;
    nearEnough.maxDistance = 10.5f;
    tooFar = itemAt({1000, 0, 0}, drawCastsShadow);
    DrawItem captured = itemAt({0, 0, 0}), capturedAway = itemAt({0, 0, 0}), unknownView = itemAt({0, 0, 0});
    // captureViews is a bit mask: 1 asks for view 0, 2 for view 1 and 4 for view 2. The scene has
    // two capture views, so the last bit is ignored and does not fail.
    captured.captureViews = 1;
    capturedAway.captureViews = 2;
    unknownView.captureViews = 4;
    bothCaptures = itemAt({1000, 0, 0});
    // Asks for both views, but view 0 uses the camera's own matrix and cannot see x 1000, so a
    // batch for view 1 alone remains.
    bothCaptures.captureViews = 3;
    // The two side cases bracket the edge of the view by bounds: the box at x 10.4 reaches in to
    // 9.9 and is drawn, the one at 12 reaches in to 11.5 and is dropped.
    const Case cases[] = {
        {"in view", itemAt({0, 0, 0}), {{passOpaque, 0, 1}}},
        {"casting", itemAt({0, 0, 0}, drawCastsShadow), {{passShadow, 0, 1}, {passOpaque, 0, 1}}},
        {"past its distance", near, {{passShadow, 0, 1}}},
        {"within its distance", nearEnough, {{passShadow, 0, 1}, {passOpaque, 0, 1}}},
        {"outside everything", tooFar, {}},
        {"behind the eye", itemAt({0, 0, 20}), {}},
        {"touching the side", itemAt({10.4f, 0, 0}), {{passOpaque, 0, 1}}},
        {"beside the side", itemAt({12, 0, 0}), {}},
        {"past far", itemAt({0, 0, -95}), {}},
        {"blended",
         [] {
             // params.z picks the pass: alphaBlended takes the draw out of the opaque pass, while
             // alphaCutOut below stays in it.
             DrawItem d = itemAt({0, 0, 0});
             d.params.z = alphaBlended;
             return d;
         }(),
         {{passBlended, 0, 1}}},
        {"cut-out",
         [] {
             DrawItem d = itemAt({0, 0, 0});
             d.params.z = alphaCutOut;
             return d;
         }(),
         {{passOpaque, 0, 1}}},
        {"capture view 0", captured, {{passCapture, 0, 1}, {passOpaque, 0, 1}}},
        {"capture view 1 elsewhere", capturedAway, {{passOpaque, 0, 1}}},
        {"a view the frame lacks", unknownView, {{passOpaque, 0, 1}}},
        {"only in capture view 1", bothCaptures, {{passCapture, 1, 1}}},
    };
    const DrawScene scene;
    for (const Case& c : cases) {
        const PreparedDraws p = scene.prepare({c.item});
        // Must stop the test on a mismatch, because the loop below indexes p.batches by the
        // expected count.
        ASSERT_EQ(p.batches.size(), c.batches.size()) << c.what;
        EXPECT_EQ(p.instances.size(), c.batches.size()) << c.what;
        for (std::size_t b = 0; b < c.batches.size(); ++b) {
            EXPECT_EQ(p.batches[b].key.pass, c.batches[b].pass) << c.what;
            EXPECT_EQ(p.batches[b].key.view, c.batches[b].view) << c.what;
            EXPECT_EQ(p.batches[b].instanceCount, c.batches[b].count) << c.what;
            // Each batch holds a single instance in these cases, so batch b starts at instance b.
            EXPECT_EQ(p.batches[b].firstInstance, b) << c.what;
        }
    }
}

// The tint of each item serves as its tag: instances carry the tint, so the tags show where each
// item ended up after sorting.
TEST(SceneDrawsTest, BatchesSortByKeyAndHoldTheirInstancesContiguouslyInInputOrder) {
    static const Joint palette[3] = {};
    std::vector<DrawItem> items(8, itemAt({0, 0, 0}));
    for (std::size_t i = 0; i < items.size(); ++i) items[i].tint.x = float(i);  // a tag
    items[0].texture = 2;
    items[1].texture = 1;
    items[2].texture = 2;
    items[3].params.z = alphaBlended;
    items[4].flags = drawOutlined;
    items[4].outlineColour = 0xff0000ffu;
    items[5].flags = drawOutlined;
    items[5].outlineColour = 0xff00ff00u;
    items[6].mesh = 1;
    items[6].palette = palette;
    // A negative scale on one axis reverses the winding of the triangles, so this draw cannot
    // share a batch with the unmirrored ones.
    items[7].transform = composeTransform({0, 0, 0}, {}, {-1, 1, 1});
    const PreparedDraws p = DrawScene{}.prepare(items);

    // Eight items give ten instances, since the outlined items 4 and 5 appear in the opaque pass
    // and again as silhouettes.
    const float tags[] = {4, 5, 1, 0, 2, 7, 6, 3, 4, 5};
    ASSERT_EQ(p.instances.size(), std::size(tags));
    for (std::size_t i = 0; i < std::size(tags); ++i) EXPECT_EQ(p.instances[i].tint.x, tags[i]) << i;
    struct Expected {
        uint32_t pass, outline, skinned, mirrored;
        int32_t texture;
        uint32_t first, count;
    };
    // The mirrored draw has texture -1 yet follows texture 2, so mirroring outranks texture in the
    // key; the skinned draw comes after both. Items 4 and 5 share one opaque batch, where outline
    // is 0, but their silhouettes split because outline there is an index into outlineColours.
    const Expected batches[] = {
        {passOpaque, 0, 0, 0, -1, 0, 2},     {passOpaque, 0, 0, 0, 1, 2, 1},      {passOpaque, 0, 0, 0, 2, 3, 2},
        {passOpaque, 0, 0, 1, -1, 5, 1},     {passOpaque, 0, 1, 0, -1, 6, 1},     {passBlended, 0, 0, 0, -1, 7, 1},
        {passSilhouette, 0, 0, 0, -1, 8, 1}, {passSilhouette, 1, 0, 0, -1, 9, 1},
    };
    ASSERT_EQ(p.batches.size(), std::size(batches));
    for (std::size_t b = 0; b < std::size(batches); ++b) {
        const BatchKey& k = p.batches[b].key;
        EXPECT_EQ(k.pass, batches[b].pass) << b;
        EXPECT_EQ(k.outline, batches[b].outline) << b;
        EXPECT_EQ(k.skinned, batches[b].skinned) << b;
        EXPECT_EQ(k.mirrored, batches[b].mirrored) << b;
        EXPECT_EQ(k.texture, batches[b].texture) << b;
        EXPECT_EQ(p.batches[b].firstInstance, batches[b].first) << b;
        EXPECT_EQ(p.batches[b].instanceCount, batches[b].count) << b;
    }
    EXPECT_EQ(p.outlineColours, (std::vector<uint32_t>{0xff0000ffu, 0xff00ff00u}));
}

TEST(SceneDrawsTest, ManyDrawsOfOneBatchKeepTheirInputOrder) {
    // A handful of draws could keep their order by luck under an unstable sort; 64 with
    // alternating textures make a lost order show.
    std::vector<DrawItem> items(64, itemAt({0, 0, 0}));
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].tint.x = float(i);
        items[i].texture = i % 2 ? 0 : 1;
    }
    const PreparedDraws p = DrawScene{}.prepare(items);
    ASSERT_EQ(p.batches.size(), 2u);
    EXPECT_EQ(p.batches[0].key.texture, 0);
    EXPECT_EQ(p.batches[1].firstInstance, 32u);
    ASSERT_EQ(p.instances.size(), 64u);
    for (std::size_t k = 0; k < 32; ++k) {
        // Odd items have texture 0 and sort first: k = 3 is item 7 at instance 3, and item 6 sits
        // at instance 35.
        EXPECT_EQ(p.instances[k].tint.x, float(2 * k + 1)) << k;
        EXPECT_EQ(p.instances[32 + k].tint.x, float(2 * k)) << k;
    }
}

TEST(SceneDrawsTest, AnInstanceCarriesTheTransformColumnsMaterialLayerAndIndex) {
    DrawItem item;
    item.transform = composeTransform({1, 2, 3}, {}, {4, 5, 6});
    item.tint = {0.1f, 0.2f, 0.3f, 0.4f};
    item.glow = {1, 2, 3, 0.5f};
    item.params = {0.25f, 0.75f, 1, 0.3f};
    item.layerMask = 0x12;
    const Instance in = drawInstance(item, 77);
    // The transform comes first, column by column: the scale 4, 5, 6 lies on the diagonal and the
    // translation 1, 2, 3 at floats 12 to 14. Tint, glow and params follow, four floats each.
    const float expected[] = {4, 0, 0,    0,    0,    5,    0, 0, 0, 0,    6,     0,     1, 2,
                              3, 1, 0.1f, 0.2f, 0.3f, 0.4f, 1, 2, 3, 0.5f, 0.25f, 0.75f, 1, 0.3f};
    float floats[28];
    // Compares raw memory, so reordering or padding these members fails here. The integers layer
    // and index lie past the 28 floats and are read by name.
    std::memcpy(floats, &in, sizeof floats);
    for (int i = 0; i < 28; ++i) EXPECT_FLOAT_EQ(floats[i], expected[i]) << i;
    EXPECT_EQ(in.layer, 0x12u);
    EXPECT_EQ(in.index, 77u);
}

// A skinned instance's index is the position of its palette's first joint in the packed list. Two
// joints and then three give bases 0 and 2 and a total of 5; the third item reuses base 0.
TEST(SceneDrawsTest, VisibleSkinnedDrawsGetTheirPalettesPackedOnceEach) {
    static const Joint first[2] = {}, second[3] = {};
    std::vector<DrawItem> items(4, itemAt({0, 0, 0}));
    for (DrawItem& item : items) item.mesh = 1;
    items[0].palette = first;
    items[1].palette = second;
    items[2].palette = first;  // shares the first palette
    items[3] = itemAt({1000, 0, 0});
    items[3].mesh = 1;
    items[3].palette = std::span<const Joint>(second, 2);  // unseen: not packed
    const PreparedDraws p = DrawScene{}.prepare(items);
    EXPECT_EQ(p.palettes.size(), 5u);
    ASSERT_EQ(p.instances.size(), 3u);
    EXPECT_EQ(p.instances[0].index, 0u);
    EXPECT_EQ(p.instances[1].index, 2u);
    EXPECT_EQ(p.instances[2].index, 0u);
}

TEST(SceneDrawsTest, OnlyVisiblePalettesCountAgainstTheStorageRange) {
    static const Joint first[2] = {}, second[2] = {};
    DrawScene scene;
    // Room for three joints: two palettes of two need four and are refused, even though their
    // contents are equal. With the second item out of sight, two joints remain and fit.
    scene.limits.maxStorageBufferRange = 3 * sizeof(Joint);
    std::vector<DrawItem> items(2, itemAt({0, 0, 0}));
    for (DrawItem& item : items) item.mesh = 1;
    items[0].palette = first;
    items[1].palette = second;
    EXPECT_THROW(scene.prepare(items), std::length_error);
    items[1].transform = moved({1000, 0, 0});
    EXPECT_EQ(scene.prepare(items).palettes.size(), 2u);
}

TEST(SceneDrawsTest, ACaptureDrawPacksItsViewSlotAroundThePaletteBase) {
    struct Case {
        uint32_t slot, base, index;
    };
    // The slot's low two bits take bits 0 and 1, the base starts at bit 2, and the slot's bit 2
    // goes to bit 31. Slot 7 with base 5 gives 3 + 20 = 0x17 plus the top bit.
    const Case cases[] = {{0, 0, 0},           {1, 0, 1},           {3, 0, 3},
                          {4, 0, 0x80000000u}, {7, 5, 0x80000017u}, {2, (1u << 29) - 1, 0x7ffffffeu}};
    for (const Case& c : cases) EXPECT_EQ(captureInstanceIndex(c.slot, c.base), c.index) << c.slot << " " << c.base;
    // A base of 1 << 29, shifted by two, would reach bit 31, which belongs to the slot, so it is
    // refused.
    EXPECT_THROW(captureInstanceIndex(0, 1u << 29), std::length_error);

    static const Joint palette[2] = {}, other[2] = {};
    std::vector<DrawItem> items(2, itemAt({0, 0, 0}));
    for (DrawItem& item : items) item.mesh = 1;
    items[0].palette = palette;
    items[1].palette = other;
    items[1].captureViews = 1;
    const PreparedDraws p = DrawScene{}.prepare(items);
    // The capture pass sorts ahead of the opaque one, so instance 0 is the second item, whose
    // palette was packed after the first one's two joints.
    ASSERT_EQ(p.batches[0].key.pass, passCapture);
    EXPECT_EQ(p.instances[0].index, 2u << 2);  // slot 0, base 2
}

TEST(SceneDrawsTest, SkinnedMeshesAndPalettesMustComeTogether) {
    static const Joint joints[3] = {};
    struct Case {
        bool skinnedMesh;
        std::size_t palette;
        bool accepted;
    };
    // A skinned mesh here needs two joints: fewer are refused and a spare one is accepted. A rigid
    // mesh must have no palette at all.
    const Case cases[] = {{true, 0, false}, {true, 1, false},  {true, 2, true},
                          {true, 3, true},  {false, 1, false}, {false, 0, true}};
    for (const Case& c : cases) {
        DrawItem item;
        item.palette = std::span<const Joint>(joints, c.palette);
        const MeshBounds mesh{{}, {1, 1, 1}, c.skinnedMesh ? 2u : 0u, c.skinnedMesh};
        if (c.accepted)
            EXPECT_NO_THROW(checkSkinPalette(item, mesh)) << c.skinnedMesh << " " << c.palette;
        else
            EXPECT_THROW(checkSkinPalette(item, mesh), std::invalid_argument) << c.skinnedMesh << " " << c.palette;
    }
    // Checked for every item, seen or not.
    DrawItem unseen = itemAt({1000, 0, 0});
    unseen.mesh = 1;
    EXPECT_THROW(DrawScene{}.prepare({unseen}), std::invalid_argument);
    // The scene has meshes 0 and 1, so index 2 is just past the end.
    unseen.mesh = 2;
    EXPECT_THROW(DrawScene{}.prepare({unseen}), std::out_of_range);
}

TEST(SceneDrawsTest, MirroredTransformsAreThoseWithANegativeDeterminant) {
    struct Case {
        Vec3 scale;
        Quat rotation;
        bool mirrored;
    };
    // The sign follows the product of the scales: two negative axes cancel out, and 2 * 3 * -0.5 =
    // -3 stays negative under the rotation. The translation has no influence.
    const Case cases[] = {{{1, 1, 1}, {}, false},
                          {{-1, 1, 1}, {}, true},
                          {{-1, -1, 1}, {}, false},
                          {{2, 3, -0.5f}, {0, 0, 0.7071068f, 0.7071068f}, true},
                          {{1, 1, 1}, {0, 0.7071068f, 0, 0.7071068f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isMirrored(composeTransform({5, 6, 7}, c.rotation, c.scale)), c.mirrored) << c.scale.x;
}

TEST(SceneDrawsTest, OutlineColoursSitAtLeastSixteenBytesApartAsFloat4) {
    struct Case {
        uint64_t alignment, stride;
    };
    // The stride is the larger of 16, the size of a float4, and the device's alignment; 0 and 4
    // both give 16.
    const Case cases[] = {{0, 16}, {4, 16}, {16, 16}, {48, 48}, {64, 64}, {256, 256}};
    for (const Case& c : cases) {
        SceneLimits limits;
        limits.minUniformBufferOffsetAlignment = c.alignment;
        EXPECT_EQ(outlineStride(limits), c.stride) << c.alignment;
    }
    // Colours hold red in the lowest byte and alpha in the highest: 0x80ff4000 is red 0, green
    // 0x40 = 64, blue 255 and alpha 128, each divided by 255.
    const uint32_t colours[] = {0x80ff4000u, 0xffffffffu};
    const std::vector<std::byte> block = outlineColourBlock(colours, 64);
    ASSERT_EQ(block.size(), 128u);
    float first[4], second[4];
    std::memcpy(first, block.data(), sizeof first);
    std::memcpy(second, block.data() + 64, sizeof second);
    EXPECT_FLOAT_EQ(first[0], 0);
    EXPECT_FLOAT_EQ(first[1], 64 / 255.0f);
    EXPECT_FLOAT_EQ(first[2], 1);
    EXPECT_FLOAT_EQ(first[3], 128 / 255.0f);
    EXPECT_FLOAT_EQ(second[3], 1);
}

}  // namespace
}  // namespace korvel

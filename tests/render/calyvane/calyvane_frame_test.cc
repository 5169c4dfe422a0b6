/*
 * Builds frames through the Calyvane C interface and checks both the finished CalyvaneFrame and
 * the result codes of refused calls. A frame is begun, given a root layer, filled with boxes,
 * text, custom payloads, groups and nested layers, and ended once its layers and groups are
 * closed. The fixture's create, begin and end wrap that sequence around one shared instance.
 * Several tests follow refused calls with a check that the frame still holds what was accepted
 * before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "render/calyvane/calyvane.h"
#include "tests/render/support/calyvane_fixture.h"

namespace {

using korvel::testing::CalyvaneFixture;
using korvel::testing::fillPlacement;
using korvel::testing::offsets;

using CalyvaneFrames = CalyvaneFixture;

// One frame is walked through its states in order. The ASSERT lines move it forward and the EXPECT
// lines between them try what that state forbids, so moving a line changes which rule it tests.
TEST_F(CalyvaneFrames, RefusesCallsInTheWrongFrameState) {
    create(8, 256);
    const CalyvaneFrameDesc frameDesc{{0, 0, 100, 100}, 0};
    const CalyvanePlacement placement = fillPlacement();
    const CalyvaneLayerDesc layer{};
    CalyvaneFrame frame{};
    // Nothing works before a frame begins.
    EXPECT_EQ(calyvaneEndFrame(instance, &frame), CALYVANE_INVALID);
    EXPECT_EQ(calyvanePushRootLayer(instance, &placement, &layer), CALYVANE_INVALID);
    EXPECT_EQ(box(0, 0, 1, 1), CALYVANE_INVALID);
    EXPECT_EQ(calyvaneBeginFrame(instance, nullptr), CALYVANE_INVALID);

    ASSERT_EQ(calyvaneBeginFrame(instance, &frameDesc), CALYVANE_OK);
    EXPECT_EQ(calyvaneBeginFrame(instance, &frameDesc), CALYVANE_INVALID);
    EXPECT_EQ(box(0, 0, 1, 1), CALYVANE_INVALID);  // no layer yet
    EXPECT_EQ(group(0, 0, 1, 1), CALYVANE_INVALID);
    EXPECT_EQ(calyvanePopLayer(instance), CALYVANE_INVALID);
    EXPECT_EQ(calyvanePushRootLayer(instance, &placement, nullptr), CALYVANE_INVALID);
    EXPECT_EQ(calyvanePushRootLayer(instance, nullptr, &layer), CALYVANE_INVALID);
    ASSERT_EQ(calyvanePushRootLayer(instance, &placement, &layer), CALYVANE_OK);
    // Only one root layer may be open at a time; nested layers go through ops->pushLayer.
    EXPECT_EQ(calyvanePushRootLayer(instance, &placement, &layer), CALYVANE_INVALID);
    EXPECT_EQ(calyvanePopGroup(instance), CALYVANE_INVALID);
    EXPECT_EQ(calyvaneEndFrame(instance, &frame), CALYVANE_INVALID);  // layer open
    // The group is opened inside the layer yet closed after it, since layers and groups are
    // tracked apart. That lets the two reasons for refusing to end a frame be seen one at a time.
    ASSERT_EQ(group(0, 0, 10, 10), CALYVANE_OK);
    ASSERT_EQ(calyvanePopLayer(instance), CALYVANE_OK);
    EXPECT_EQ(calyvaneEndFrame(instance, &frame), CALYVANE_INVALID);  // group open
    ASSERT_EQ(calyvanePopGroup(instance), CALYVANE_OK);
    // A null output is reported but leaves the frame open, which the successful end below depends
    // on.
    EXPECT_EQ(calyvaneEndFrame(instance, nullptr), CALYVANE_NULL_POINTER);
    // The failures changed nothing: the frame ends with its one group.
    ASSERT_EQ(calyvaneEndFrame(instance, &frame), CALYVANE_OK);
    EXPECT_EQ(frame.groupCount, 1u);
    EXPECT_EQ(frame.itemCount, 0u);
    EXPECT_EQ(frame.customData, nullptr);
}

TEST_F(CalyvaneFrames, RootLayerOptionsMustBeZeroWhereRead) {
    create(4, 64);
    const CalyvaneFrameDesc frameDesc{{0, 0, 100, 100}, 0};
    ASSERT_EQ(calyvaneBeginFrame(instance, &frameDesc), CALYVANE_OK);
    const CalyvanePlacement placement = fillPlacement();
    // Words 0, 1 and 8 are read and must be zero. A refused push leaves no root layer behind,
    // otherwise the last push of the test would get CALYVANE_INVALID.
    for (int word : {0, 1, 8}) {
        CalyvaneLayerDesc layer{};
        layer.words[word] = 1;
        EXPECT_EQ(calyvanePushRootLayer(instance, &placement, &layer), CALYVANE_UNSUPPORTED) << word;
    }
    CalyvaneLayerDesc layer{};
    for (int word = 2; word < 8; ++word) layer.words[word] = 5;  // not read
    EXPECT_EQ(calyvanePushRootLayer(instance, &placement, &layer), CALYVANE_OK);
}

TEST_F(CalyvaneFrames, PlacementsOtherThanTranslationAreUnsupported) {
    create(4, 256);
    begin();
    struct Case {
        const char* name;
        float scaleX, scaleY, rotation;
        CalyvaneResult expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"identity", 1, 1, 0, CALYVANE_OK},
        {"scale 2", 2, 1, 0, CALYVANE_UNSUPPORTED},
        {"scale y 2", 1, 2, 0, CALYVANE_UNSUPPORTED},
        {"rotation 0.1", 1, 1, 0.1f, CALYVANE_UNSUPPORTED},
        {"NaN scale", nan, 1, 0, CALYVANE_UNSUPPORTED},
    };
    const CalyvaneTextDesc text = korvel::testing::textDesc("a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalyvanePlacement placement = fillPlacement();
        placement.transform.scaleX = c.scaleX;
        placement.transform.scaleY = c.scaleY;
        placement.transform.rotation = c.rotation;
        EXPECT_EQ(calyvaneAddText(instance, &placement, &text), c.expected);
        // Layers follow the same rule as text, and an accepted one is popped at once so that later
        // rows start from the same depth.
        EXPECT_EQ(instance->ops->pushLayer(instance, &placement), c.expected);
        if (c.expected == CALYVANE_OK) {
            EXPECT_EQ(calyvanePopLayer(instance), CALYVANE_OK);
        }
    }
    EXPECT_EQ(instance->ops->itemCount(instance), 1u);
}

TEST_F(CalyvaneFrames, LayersResolveAnchorsOffsetsAndTranslationAgainstTheirParent) {
    create(4, 64);
    begin(200, 100);
    CalyvanePlacement placement{};
    placement.anchored = 1;
    // Anchors are fractions of the 200 by 100 parent, and the offsets are added to them. The left
    // edge is 0.5 * 200 + 0 = 100 and the bottom edge is 1 * 100 - 10 = 90; the translation then
    // moves both x edges by 1.
    placement.rect = CalyvaneAnchor{{0.5f, 0.0f, 1.0f, 1.0f}, {0, 10, 0, -10}};
    // This resets the whole transform, so it has to come before the translation is set. Without it
    // the zeroed scales would be refused.
    calyvanePointAnchor(&placement.transform);
    placement.transform.translateX = 1;
    ASSERT_EQ(instance->ops->pushLayer(instance, &placement), CALYVANE_OK);  // (101, 10, 201, 90)
    CalyvanePlacement absolute{};
    absolute.rect.anchor = {5, 5, 15, 25};    // offsets from the parent's top-left corner
    absolute.rect.offset = {99, 99, 99, 99};  // not read
    calyvanePointAnchor(&absolute.transform);
    ASSERT_EQ(instance->ops->pushLayer(instance, &absolute), CALYVANE_OK);  // (106, 15, 116, 35)
    // The box is placed from the inner layer's corner (106, 15), which gives (107, 17, 109, 19) in
    // the frame.
    ASSERT_EQ(box(1, 2, 3, 4), CALYVANE_OK);
    ASSERT_EQ(calyvanePopLayer(instance), CALYVANE_OK);
    ASSERT_EQ(calyvanePopLayer(instance), CALYVANE_OK);
    const CalyvaneFrame frame = end();
    ASSERT_EQ(frame.itemCount, 1u);
    const CalyvaneRect r = frame.items[0].rect;
    EXPECT_EQ(r.x0, 107);
    EXPECT_EQ(r.y0, 17);
    EXPECT_EQ(r.x1, 109);
    EXPECT_EQ(r.y1, 19);
}

TEST_F(CalyvaneFrames, ThePastCapacityItemFailsAndEarlierItemsStay) {
    // Boxes need no scratch, so zero bytes are enough and the item count is the one limit in play.
    create(4096, 0);
    begin();
    for (uint32_t i = 0; i < 4096; ++i) ASSERT_EQ(box(float(i), 0, float(i) + 1, 1, i), CALYVANE_OK);
    EXPECT_EQ(box(0, 0, 1, 1), CALYVANE_CAPACITY);
    // An empty payload asks for no scratch either, so its refusal also comes from the full item
    // table.
    const CalyvaneCustomDesc custom{offsets(0, 0, 1, 1), 1, nullptr, 0};
    EXPECT_EQ(calyvaneAddCustom(instance, &custom), CALYVANE_CAPACITY);
    const CalyvaneFrame frame = end();
    ASSERT_EQ(frame.itemCount, 4096u);
    EXPECT_EQ(frame.items[4095].box.colour, 4095u);
    EXPECT_EQ(frame.items[4095].rect.x0, 4095.0f);
    EXPECT_EQ(frame.items[0].kind, CALYVANE_ITEM_BOX);
}

// Groups are counted over the whole frame, so popping one doesn't give its place back and the
// third push fails with none open. For layers, the root and one more fill a capacity of 2 while
// both are open.
TEST_F(CalyvaneFrames, GroupsAndLayersAreBoundedByCapacity) {
    create(2, 64);
    begin();
    ASSERT_EQ(group(0, 0, 10, 10), CALYVANE_OK);
    ASSERT_EQ(calyvanePopGroup(instance), CALYVANE_OK);
    ASSERT_EQ(group(0, 0, 10, 10), CALYVANE_OK);
    ASSERT_EQ(calyvanePopGroup(instance), CALYVANE_OK);
    EXPECT_EQ(group(0, 0, 10, 10), CALYVANE_CAPACITY);
    const CalyvanePlacement placement = fillPlacement();
    ASSERT_EQ(instance->ops->pushLayer(instance, &placement), CALYVANE_OK);
    EXPECT_EQ(instance->ops->pushLayer(instance, &placement), CALYVANE_CAPACITY);
    ASSERT_EQ(calyvanePopLayer(instance), CALYVANE_OK);
}

TEST_F(CalyvaneFrames, GroupTrailingFloatsMustBeZero) {
    create(4, 64);
    begin();
    for (int i = 0; i < 8; ++i) {
        CalyvaneGroupDesc desc{offsets(0, 0, 1, 1), {}};
        desc.reserved[i] = 0.5f;
        EXPECT_EQ(calyvanePushGroup(instance, &desc), CALYVANE_UNSUPPORTED) << i;
    }
    // Having nothing to pop means that none of the refused pushes opened a group.
    EXPECT_EQ(calyvanePopGroup(instance), CALYVANE_INVALID);
}

TEST_F(CalyvaneFrames, ItemsAndGroupsRecordTheirParentGroup) {
    create(8, 64);
    begin();
    ASSERT_EQ(box(0, 0, 1, 1), CALYVANE_OK);
    ASSERT_EQ(group(10, 10, 50, 50), CALYVANE_OK);
    ASSERT_EQ(box(0, 0, 1, 1), CALYVANE_OK);
    ASSERT_EQ(group(20, 20, 90, 90), CALYVANE_OK);
    ASSERT_EQ(box(0, 0, 1, 1), CALYVANE_OK);
    ASSERT_EQ(calyvanePopGroup(instance), CALYVANE_OK);
    ASSERT_EQ(box(0, 0, 1, 1), CALYVANE_OK);
    ASSERT_EQ(calyvanePopGroup(instance), CALYVANE_OK);
    ASSERT_EQ(group(5, 5, 6, 6), CALYVANE_OK);
    ASSERT_EQ(calyvanePopGroup(instance), CALYVANE_OK);
    ASSERT_EQ(box(0, 0, 1, 1), CALYVANE_OK);
    const CalyvaneFrame frame = end();
    ASSERT_EQ(frame.itemCount, 5u);
    // Parents are group indices plus one, and 0 means no group. The third box sits in groups[1]
    // and records 2; the fourth comes after that group is popped and records 1 again.
    const uint64_t parents[] = {0, 1, 2, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frame.items[i].parent, parents[i]) << i;
    ASSERT_EQ(frame.groupCount, 3u);
    EXPECT_EQ(frame.groups[0].parent, 0u);
    EXPECT_EQ(frame.groups[1].parent, 1u);
    EXPECT_EQ(frame.groups[2].parent, 0u);
    // Group rectangles are kept as given, not intersected with their parents.
    EXPECT_EQ(frame.groups[1].clip.x1, 90.0f);
    EXPECT_EQ(frame.groups[1].transform[0], 1.0f);
    EXPECT_EQ(frame.groups[1].transform[1], 0.0f);
    EXPECT_EQ(frame.groups[1].transform[3], 1.0f);
    EXPECT_EQ(frame.items[1].transform[3], 1.0f);
}

TEST_F(CalyvaneFrames, CustomPayloadsGrowDownAlignedWithZeroedGaps) {
    create(8, 64);
    begin();
    const uint8_t three[3] = {1, 2, 3};
    uint8_t thirteen[13];
    std::memset(thirteen, 0xEE, sizeof thirteen);
    const CalyvaneCustomDesc first{offsets(0, 0, 10, 10), 0x11, three, sizeof three};
    const CalyvaneCustomDesc second{offsets(0, 0, 10, 10), 0x22, thirteen, sizeof thirteen};
    const CalyvaneCustomDesc empty{offsets(0, 0, 10, 10), 0x33, nullptr, 0};
    // A null pointer is an error here because the size is 1; the empty payload above has the same
    // pointer and is accepted.
    const CalyvaneCustomDesc nullData{offsets(0, 0, 10, 10), 0x33, nullptr, 1};
    // The size is past the 64 bytes of scratch and also past the source array, so the refusal must
    // come before any byte is copied.
    const CalyvaneCustomDesc tooBig{offsets(0, 0, 10, 10), 0x33, thirteen, 65};
    ASSERT_EQ(calyvaneAddCustom(instance, &first), CALYVANE_OK);   // 61 aligned down to 56
    ASSERT_EQ(calyvaneAddCustom(instance, &second), CALYVANE_OK);  // 43 aligned down to 40
    ASSERT_EQ(calyvaneAddCustom(instance, &empty), CALYVANE_OK);
    EXPECT_EQ(calyvaneAddCustom(instance, &nullData), CALYVANE_NULL_POINTER);
    EXPECT_EQ(calyvaneAddCustom(instance, &tooBig), CALYVANE_CAPACITY);
    EXPECT_EQ(calyvaneAddCustom(instance, nullptr), CALYVANE_INVALID);
    const CalyvaneFrame frame = end();
    ASSERT_EQ(frame.itemCount, 3u);
    // The second payload starts at 40 of 64, so 64 - 40 = 24 bytes are in use, and the first one
    // at 56 gets offset 56 - 40 = 16. The refused payloads moved nothing.
    ASSERT_EQ(frame.customBytes, 24u);
    ASSERT_NE(frame.customData, nullptr);
    // Offsets count from the lowest custom byte in use.
    EXPECT_EQ(frame.items[0].custom.offset, 16u);
    EXPECT_EQ(frame.items[1].custom.offset, 0u);
    EXPECT_EQ(frame.items[0].custom.offset - frame.items[1].custom.offset, 16u);
    EXPECT_EQ(frame.items[0].custom.tag, 0x11u);
    EXPECT_EQ(frame.items[0].custom.size, 3u);
    EXPECT_EQ(frame.items[2].custom.size, 0u);
    const uint8_t expected[24] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                  0xEE, 0,    0,    0,    1,    2,    3,    0,    0,    0,    0,    0};
    EXPECT_EQ(std::memcmp(frame.customData, expected, sizeof expected), 0);
}

TEST_F(CalyvaneFrames, ANewFrameStartsEmptyAndFramesWithoutCustomBytesHaveNoData) {
    create(8, 64);
    begin();
    const uint8_t data[4] = {};
    const CalyvaneCustomDesc custom{offsets(0, 0, 10, 10), 1, data, sizeof data};
    ASSERT_EQ(calyvaneAddCustom(instance, &custom), CALYVANE_OK);
    ASSERT_EQ(group(0, 0, 1, 1), CALYVANE_OK);
    ASSERT_EQ(calyvanePopGroup(instance), CALYVANE_OK);
    // Four bytes would start at 60, which is aligned down to 56, so 8 bytes count as used.
    EXPECT_EQ(end().customBytes, 8u);
    begin();
    const CalyvaneFrame frame = end();
    EXPECT_EQ(frame.itemCount, 0u);
    EXPECT_EQ(frame.groupCount, 0u);
    EXPECT_EQ(frame.customBytes, 0u);
    EXPECT_EQ(frame.customData, nullptr);
}

}  // namespace

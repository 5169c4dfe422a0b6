/*
 * Checks how ryx::decodeBatch reads a batch out of a frame's custom data and how the colour
 * helpers round packed 32-bit values. CraftedFrame builds one item that decodes, and the refusal
 * test spoils a fresh one for each case, so a refusal can be put down to that single change. The
 * colour test needs no frame.
 */
#include "render/ryx/batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "render/ryx/colour.h"

namespace {

// A frame whose custom data holds one batch of three triangle vertices at offset 8.
struct CraftedFrame {
    // The bytes hold 8 of padding, a 16-byte header, three 16-byte vertices from 24 to 72, then 8
    // spare. The padding shows up a decoder that ignores the offset, and the spare bytes let a
    // size exceed the batch yet stay inside the data.
    CraftedFrame() {
        const ryx::BatchHeader header{ryx::RYX_BATCH_VERSION, ryx::RYX_TRIANGLES, 3, 1.0f};
        std::memcpy(bytes + 8, &header, sizeof header);
        for (int i = 0; i < 3; ++i) {
            const ryx::Vertex vertex{float(i), 2.0f, 0xFF0000FF, 0.0f};
            std::memcpy(bytes + 24 + 16 * i, &vertex, sizeof vertex);
        }
        item.kind = CALYVANE_ITEM_CUSTOM;
        item.custom.tag = ryx::RYX_BATCH_TAG;
        item.custom.offset = 8;
        item.custom.size = 64;
        item.rect = {5, 6, 100, 100};
        // The frame points into this same object, so a copied CraftedFrame would still refer to
        // the first one's bytes.
        frame.customData = bytes;
        frame.customBytes = sizeof bytes;
    }
    ryx::BatchHeader& header() { return *reinterpret_cast<ryx::BatchHeader*>(bytes + 8); }
    ryx::Vertex& vertex(int i) { return *reinterpret_cast<ryx::Vertex*>(bytes + 24 + 16 * i); }

    alignas(8) uint8_t bytes[80] = {};
    CalyvaneItem item{};
    CalyvaneFrame frame{};
};

TEST(RyxDecodeBatch, ReadsAWellFormedBatch) {
    CraftedFrame crafted;
    const ryx::Batch batch = ryx::decodeBatch(crafted.frame, crafted.item);
    ASSERT_TRUE(batch.valid);
    EXPECT_EQ(batch.kind, ryx::RYX_TRIANGLES);
    EXPECT_EQ(batch.count, 3u);
    EXPECT_EQ(batch.originX, 5.0f);
    EXPECT_EQ(batch.originY, 6.0f);
    EXPECT_EQ(batch.vertices[2].x, 2.0f);
    // The vertices are read in place, right after the header, so a batch is usable only while the
    // frame's data lives.
    EXPECT_EQ(static_cast<const void*>(batch.vertices), crafted.bytes + 24);
}

TEST(RyxDecodeBatch, RefusesEveryMalformedItem) {
    struct Case {
        const char* name;
        void (*spoil)(CraftedFrame&);
    };
    // Sizes are judged from offset 8: 73 ends at 81, past the 80 bytes; 72 ends at 80 and fits,
    // but exceeds 16 + 3 * 16 = 64; the largest uint64_t plus 8 wraps to 7, which a plain sum
    // check would accept.
    const Case cases[] = {
        {"box item", [](CraftedFrame& f) { f.item.kind = CALYVANE_ITEM_BOX; }},
        {"other tag", [](CraftedFrame& f) { f.item.custom.tag = 0x44585952; }},
        {"no custom data", [](CraftedFrame& f) { f.frame.customData = nullptr; }},
        {"offset past the data", [](CraftedFrame& f) { f.item.custom.offset = 80; }},
        {"size below a header", [](CraftedFrame& f) { f.item.custom.size = 15; }},
        {"size past the data", [](CraftedFrame& f) { f.item.custom.size = 73; }},
        {"size wrapping the offset", [](CraftedFrame& f) { f.item.custom.size = ~uint64_t{0}; }},
        {"size one vertex short", [](CraftedFrame& f) { f.item.custom.size = 48; }},
        {"size with trailing bytes", [](CraftedFrame& f) { f.item.custom.size = 72; }},
        {"infinite origin", [](CraftedFrame& f) { f.item.rect.x0 = std::numeric_limits<float>::infinity(); }},
        {"NaN origin", [](CraftedFrame& f) { f.item.rect.y0 = std::nanf(""); }},
        {"version 2", [](CraftedFrame& f) { f.header().version = 2; }},
        {"count 0", [](CraftedFrame& f) { f.header().count = 0; }},
        {"count not a multiple of 3", [](CraftedFrame& f) { f.header().kind = ryx::RYX_LINES; }},
        {"unknown kind", [](CraftedFrame& f) { f.header().kind = 9; }},
        {"NaN width", [](CraftedFrame& f) { f.header().width = std::nanf(""); }},
        {"NaN vertex y", [](CraftedFrame& f) { f.vertex(1).y = std::nanf(""); }},
        {"infinite extra", [](CraftedFrame& f) { f.vertex(2).extra = std::numeric_limits<float>::infinity(); }},
        {"misaligned vertices",
         [](CraftedFrame& f) {
             // The ranges overlap, hence memmove. The moved batch ends at 73 and still fits, so
             // what is left to refuse is vertices starting at 25.
             std::memmove(f.bytes + 9, f.bytes + 8, 64);
             f.item.custom.offset = 9;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CraftedFrame crafted;
        c.spoil(crafted);
        EXPECT_FALSE(ryx::decodeBatch(crafted.frame, crafted.item).valid);
    }
}

TEST(RyxColour, MixAndFadeRoundHalfUpAndClampT) {
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t mixed;
    };
    // Each channel is mixed by itself, alpha included: at t = 0.25, 255 gives 63.75 and so 0x40,
    // and 10 gives 2.5 and so 3. A NaN t yields the first colour.
    const Case cases[] = {
        {0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF808080},  {0xFF000000, 0xFFFFFFFF, -1.0f, 0xFF000000},
        {0xFF000000, 0xFFFFFFFF, 2.0f, 0xFFFFFFFF},  {0xFFFFFFFF, 0xFF000000, 0.5f, 0xFF808080},
        {0x00000000, 0xFF0A1420, 0.25f, 0x40030508}, {0x11223344, 0x55667788, std::nanf(""), 0x11223344},
    };
    for (const Case& c : cases) EXPECT_EQ(ryx::mix(c.a, c.b, c.t), c.mixed) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(ryx::fade(0xFF123456, 0.5f), 0x80123456u);
    EXPECT_EQ(ryx::fade(0xFF123456, 3.0f), 0xFF123456u);
    EXPECT_EQ(ryx::fade(0xFF123456, -3.0f), 0x00123456u);
    EXPECT_EQ(ryx::fade(0x01123456, 0.5f), 0x01123456u);  // 0.5 + 0.5 truncates to 1
}

}  // namespace

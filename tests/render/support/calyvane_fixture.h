// A Calyvane instance for tests with a stub shaper: one glyph per byte, cluster = byte offset,
// advance 10, bounds (1, -8, 9, 2); a space draws nothing. Ascent 8, descent 2.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/calyvane/calyvane.h"

namespace korvel::testing {

inline CalyvaneResult stubMetrics(void*, uint32_t, CalyvaneMetrics* out) {
    *out = {8.0f, 2.0f, 0.0f};
    return CALYVANE_OK;
}

inline CalyvaneResult stubShape(void*, CalyvaneTextSpan text, uint32_t fontKey, uint32_t maxGlyphs,
                                CalyvaneShapedGlyph* out, uint32_t* count) {
    *count = static_cast<uint32_t>(text.length);
    if (text.length > maxGlyphs) return CALYVANE_OK;  // Calyvane must refuse the count
    for (uint32_t i = 0; i < text.length; ++i) {
        const bool space = text.utf8[i] == ' ';
        // The byte goes through unsigned char so that values from 0x80 up are not sign-extended:
        // 0xC3 stays 195. The text "a b" gives clusters 0, 1 and 2 and a total advance of 30.
        out[i] = CalyvaneShapedGlyph{fontKey,
                                     space ? CALYVANE_GLYPH_NO_PIXELS : 0u,
                                     static_cast<uint32_t>(static_cast<unsigned char>(text.utf8[i])),
                                     i,
                                     10.0f,
                                     0.0f,
                                     0.0f,
                                     0.0f,
                                     {1.0f, -8.0f, 9.0f, 2.0f}};
    }
    return CALYVANE_OK;
}

inline CalyvaneDesc stubDesc(uint32_t capacity, uint64_t scratchBytes) {
    CalyvaneDesc desc{};
    desc.capacity = capacity;
    desc.scratchBytes = scratchBytes;
    desc.metrics = stubMetrics;
    desc.shape = stubShape;
    return desc;
}

// Takes edges, not a size: offsets(10, 10, 30, 20) spans 20 by 10. The first group of four stays
// zero.
inline CalyvaneAnchor offsets(float x0, float y0, float x1, float y1) {
    return CalyvaneAnchor{{0.0f, 0.0f, 0.0f, 0.0f}, {x0, y0, x1, y1}};
}

inline CalyvanePlacement fillPlacement() {
    CalyvanePlacement placement{};
    placement.version = 1;
    placement.anchored = 1;
    calyvaneFillAnchor(&placement.rect, 0.0f);
    calyvanePointAnchor(&placement.transform);
    return placement;
}

// The descriptor points at the caller's characters without copying them, so text must be non-null,
// zero-terminated and alive for as long as the descriptor is used.
inline CalyvaneTextDesc textDesc(const char* text) {
    CalyvaneTextDesc desc{};
    desc.utf8 = text;
    desc.length = std::strlen(text);
    desc.fontKey = 7;
    desc.colour = 0xFF112233;
    return desc;
}

class CalyvaneFixture : public ::testing::Test {
protected:
    // Call it at most once in a test, because TearDown destroys just the instance held last. A
    // failed ASSERT here leaves this helper but not the test body that called it.
    void create(uint32_t capacity, uint64_t scratchBytes) {
        const CalyvaneDesc desc = stubDesc(capacity, scratchBytes);
        ASSERT_EQ(calyvaneCreate(&desc, &instance), CALYVANE_OK);
    }
    void TearDown() override {
        // Runs after a failed test as well, and a test that never called create has nothing to
        // destroy.
        if (instance != nullptr) calyvaneDestroy(instance);
    }

    // Begins a frame of 800 x 600 with the root layer filling it.
    void begin(float width = 800.0f, float height = 600.0f) {
        const CalyvaneFrameDesc frame{{0.0f, 0.0f, width, height}, 0};
        ASSERT_EQ(calyvaneBeginFrame(instance, &frame), CALYVANE_OK);
        // The root layer stays open when begin returns, so that the test can add to it; end() pops
        // it before it closes the frame.
        const CalyvanePlacement placement = fillPlacement();
        const CalyvaneLayerDesc layer{};
        ASSERT_EQ(calyvanePushRootLayer(instance, &placement, &layer), CALYVANE_OK);
    }

    CalyvaneFrame end() {
        CalyvaneFrame frame{};
        // These are EXPECT checks because gtest's ASSERT macros need a function that returns void.
        // After a failure the test still gets a frame, which starts out zeroed.
        EXPECT_EQ(calyvanePopLayer(instance), CALYVANE_OK);
        EXPECT_EQ(calyvaneEndFrame(instance, &frame), CALYVANE_OK);
        return frame;
    }

    CalyvaneResult box(float x0, float y0, float x1, float y1, uint32_t colour = 0xFF0000FF) {
        const CalyvaneBoxDesc desc{offsets(x0, y0, x1, y1), {0.0f, 0.0f, 0.0f, 0.0f}, colour};
        return calyvaneAddBox(instance, &desc);
    }

    CalyvaneResult group(float x0, float y0, float x1, float y1) {
        // Leaves the group open. end() pops the layer alone, so the test closes its groups itself.
        const CalyvaneGroupDesc desc{offsets(x0, y0, x1, y1), {}};
        return calyvanePushGroup(instance, &desc);
    }

    CalyvaneHit hit(uint32_t id, float x0, float y0, float x1, float y1, bool ellipse = false) {
        // Both kinds of hit test get the same four edges, so a test can compare the rectangle and
        // the ellipse over one area.
        const CalyvaneHitDesc desc{id, 0, offsets(x0, y0, x1, y1)};
        CalyvaneHit result{};
        EXPECT_EQ(
            ellipse ? calyvaneHitTestEllipse(instance, &desc, &result) : calyvaneHitTestRect(instance, &desc, &result),
            CALYVANE_OK);
        return result;
    }

    CalyvaneInstance* instance = nullptr;
};

}  // namespace korvel::testing

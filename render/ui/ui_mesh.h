// The UI's one indexed triangle list in framebuffer pixels, as the UI shader pair reads it:
// textured quads, anti-aliased rounded boxes and tessellated Ryx strokes.
#pragma once

#include <cstdint>
#include <vector>

#include "render/calyvane/calyvane.h"
#include "render/ryx/batch.h"

namespace korvel {

// u >= 0 samples the atlas; u < 0 is procedural: a disc (v < 0, centre (-2, -2)) or a stroke
// (v >= 0, u from -3 to -1 across it, v its width). A clip of all zeros does not clip.
struct UiVertex {
    float x, y;
    float clipX0, clipY0, clipX1, clipY1;
    float u, v;
    float r, g, b, a;
};
static_assert(sizeof(UiVertex) == 48);

struct UiColour {
    float r, g, b, a;
};
// An RGBA8 colour (red in the low byte) as four floats from 0 to 1.
UiColour uiColour(std::uint32_t rgba);

struct UiTexel {
    float u, v;
};

struct UiMesh {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;

    void clear();
    void quad(float x, float y, float width, float height, UiColour colour, UiTexel first, UiTexel opposite);
    void roundedRect(const CalyvaneItem& box, UiTexel white);
    void stroke(const ryx::Batch& batch, UiTexel white);

    // Adds one vertex, not clipped, and returns its index.
    std::uint32_t vertex(float x, float y, UiTexel texture, UiColour colour);
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
};

}  // namespace korvel

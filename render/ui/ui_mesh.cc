/*
 * Appends shapes to a shared vertex and index list. Quads and rounded boxes are built here, while
 * strokes are handed to strokePath, which adds to the same lists through vertex and triangle.
 * Vertices start out with a zero clip, and a caller that wants clipping overwrites it afterwards.
 */
#include "render/ui/ui_mesh.h"

#include <algorithm>
#include <cmath>

#include "render/ui/ui_stroke.h"

namespace korvel {
namespace {

constexpr float kHalfPi = 1.5707964f;

}  // namespace

UiColour uiColour(std::uint32_t rgba) {
    // The shift binds tighter than the mask: 0x80FF0000 gives red 0, green 0, blue 1 and alpha 128
    // / 255.
    const auto channel = [rgba](int shift) { return static_cast<float>(rgba >> shift & 0xFF) / 255; };
    return {channel(0), channel(8), channel(16), channel(24)};
}

void UiMesh::clear() {
    vertices.clear();
    indices.clear();
}

std::uint32_t UiMesh::vertex(float x, float y, UiTexel texture, UiColour colour) {
    vertices.push_back({x, y, 0, 0, 0, 0, texture.u, texture.v, colour.r, colour.g, colour.b, colour.a});
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void UiMesh::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void UiMesh::quad(float x, float y, float width, float height, UiColour colour, UiTexel first, UiTexel opposite) {
    // The index the first corner is about to get, so it must be read before the insert.
    const auto n = static_cast<std::uint32_t>(vertices.size());
    const auto corner = [&](float cx, float cy, float u, float v) {
        return UiVertex{cx, cy, 0, 0, 0, 0, u, v, colour.r, colour.g, colour.b, colour.a};
    };
    vertices.insert(vertices.end(), {corner(x, y, first.u, first.v), corner(x + width, y, opposite.u, first.v),
                                     corner(x + width, y + height, opposite.u, opposite.v),
                                     corner(x, y + height, first.u, opposite.v)});
    indices.insert(indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
}

void UiMesh::roundedRect(const CalyvaneItem& box, UiTexel white) {
    const CalyvaneRect& rect = box.rect;
    const float w = rect.x1 - rect.x0;
    const float h = rect.y1 - rect.y0;
    // A box with no finite extent has no edges to draw.
    if (!std::isfinite(w) || !std::isfinite(h)) return;
    const UiColour colour = uiColour(box.box.colour);
    // Held to half the shorter side, so a 100 by 20 box asking for 50 gets 10. The first radius
    // serves all four corners.
    const float r = std::min(std::min(w, h) / 2, box.box.radii[0]);
    // A NaN radius would otherwise lose to the half size in std::min and round the box fully.
    if (r <= 0.5f || std::isnan(box.box.radii[0])) {
        quad(rect.x0, rect.y0, w, h, colour, white, white);
        return;
    }
    const std::uint32_t centre = vertex(rect.x0 + w / 2, rect.y0 + h / 2, white, colour);
    // Clamped before converting: the segment count of a huge radius does not fit an int.
    const int n = static_cast<int>(std::clamp(std::ceil(2 * std::sqrt(r)), 3.0f, 32.0f));
    // Arc centres clockwise from the top right, matching the angles below, which start at -90
    // degrees; y points down.
    const StrokeVector corners[] = {
        {rect.x1 - r, rect.y0 + r}, {rect.x1 - r, rect.y1 - r}, {rect.x0 + r, rect.y1 - r}, {rect.x0 + r, rect.y0 + r}};
    UiColour faded = colour;
    faded.a = 0;
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= n; ++i) {
            const float angle = (static_cast<float>(c - 1) + static_cast<float>(i) / static_cast<float>(n)) * kHalfPi;
            const float dx = std::cos(angle);
            const float dy = std::sin(angle);
            // The opaque and the transparent ring lie half a pixel either side of the true edge,
            // so alpha fades across one pixel.
            vertex(corners[c].x + dx * (r - 0.5f), corners[c].y + dy * (r - 0.5f), white, colour);
            vertex(corners[c].x + dx * (r + 0.5f), corners[c].y + dy * (r + 0.5f), white, faded);
        }
    }
    // With n = 7 the rim has 32 points, stored after the centre as inner and outer pairs; point p
    // starts at centre + 1 + 2p.
    const std::uint32_t rim = static_cast<std::uint32_t>(4 * (n + 1));
    for (std::uint32_t p = 0; p < rim; ++p) {
        // Wrapping joins the last point to the first. The straight sides come from joining one
        // corner's last point to the next corner's first.
        const std::uint32_t q = (p + 1) % rim;
        const std::uint32_t innerP = centre + 1 + 2 * p;
        const std::uint32_t innerQ = centre + 1 + 2 * q;
        triangle(centre, innerP, innerQ);
        triangle(innerP, innerP + 1, innerQ + 1);
        triangle(innerP, innerQ + 1, innerQ);
    }
}

void UiMesh::stroke(const ryx::Batch& batch, UiTexel white) { strokePath(*this, batch, white); }

}  // namespace korvel

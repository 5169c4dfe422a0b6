/*
 * Turns a Ryx batch into triangles in the UI mesh. The batch kind picks one of four routines, and
 * those for lines and paths place a left and a right vertex at each point, pushed apart along a
 * normal, then join neighbouring pairs with two triangles. Negative texture coordinates carry the
 * position across a stroke or disc for the shader, while plain triangles use the white texel.
 */
#include "render/ui/ui_stroke.h"

#include <cmath>

namespace korvel {
namespace {

struct Pair {
    std::uint32_t left, right;
};

class Stroker {
public:
    // Half the width plus half a pixel on each side, leaving room for a soft edge: width 3 gives
    // 2.
    Stroker(UiMesh& mesh, const ryx::Batch& batch, UiTexel white)
        : mesh_(mesh), batch_(batch), white_(white), half_((batch.width + 1) / 2) {}

    void run() {
        switch (batch_.kind) {
            case ryx::RYX_TRIANGLES:
                return triangles();
            case ryx::RYX_POINTS:
                return points();
            case ryx::RYX_LINES:
                return lines();
            case ryx::RYX_STRIP:
            case ryx::RYX_LOOP:
                return path(batch_.kind == ryx::RYX_LOOP);
            default:
                return;
        }
    }

private:
    // Leaves out the batch origin, which would cancel in the differences that segmentNormal takes.
    StrokeVector at(std::uint32_t i) const { return {batch_.vertices[i].x, batch_.vertices[i].y}; }

    std::uint32_t strokeVertex(std::uint32_t i, StrokeVector offset, UiTexel texture) {
        const ryx::Vertex& v = batch_.vertices[i];
        return mesh_.vertex(batch_.originX + v.x + offset.x, batch_.originY + v.y + offset.y, texture,
                            uiColour(v.colour));
    }

    // The two sides get u = -3 and u = -1, so the centre line falls at -2.
    Pair strokePair(std::uint32_t i, StrokeVector m) {
        const float width = batch_.width;
        return {strokeVertex(i, {-m.x * half_, -m.y * half_}, {-3, width}),
                strokeVertex(i, {m.x * half_, m.y * half_}, {-1, width})};
    }

    void triangles() {
        // Vertices left over after the last full triple are ignored: a count of 7 draws two
        // triangles.
        for (std::uint32_t i = 0; i + 2 < batch_.count; i += 3) {
            // Named first: the order of a call's arguments is unspecified, and the mesh keeps the batch's.
            const std::uint32_t a = strokeVertex(i, {}, white_);
            const std::uint32_t b = strokeVertex(i + 1, {}, white_);
            const std::uint32_t c = strokeVertex(i + 2, {}, white_);
            mesh_.triangle(a, b, c);
        }
    }

    void points() {
        for (std::uint32_t i = 0; i < batch_.count; ++i) {
            const ryx::Vertex& v = batch_.vertices[i];
            // Skips points with a zero, negative or NaN radius and those with no alpha.
            if (!(v.extra > 0) || (v.colour >> 24) == 0) continue;
            const float c = v.extra + 0.5f;
            // The four corners must be added in a row, because the triangles reach the other three
            // as first + 1 to first + 3. Negative v marks the quad as a disc.
            const std::uint32_t first = strokeVertex(i, {-c, -c}, {-3, -3});
            strokeVertex(i, {c, -c}, {-1, -3});
            strokeVertex(i, {-c, c}, {-3, -1});
            strokeVertex(i, {c, c}, {-1, -1});
            mesh_.triangle(first, first + 1, first + 2);
            mesh_.triangle(first + 2, first + 1, first + 3);
        }
    }

    void lines() {
        for (std::uint32_t i = 0; i + 1 < batch_.count; i += 2) {
            // Both ends share one normal, so separate segments get square ends and no joints. A
            // segment of no length gets a zero normal and collapses.
            const StrokeVector n = segmentNormal(at(i), at(i + 1));
            const Pair a = strokePair(i, n);
            const Pair b = strokePair(i + 1, n);
            mesh_.triangle(a.left, a.right, b.left);
            mesh_.triangle(b.left, a.right, b.right);
        }
    }

    void path(bool loop) {
        const std::uint32_t count = batch_.count;
        if (count < 2) return;
        // An open path uses a zero normal here. miterNormal then returns the other normal
        // unchanged, which squares off both ends.
        const StrokeVector closing = loop ? segmentNormal(at(count - 1), at(0)) : StrokeVector{};
        const Pair first = strokePair(0, miterNormal(closing, segmentNormal(at(0), at(1))));
        Pair previous = first;
        for (std::uint32_t i = 1; i < count; ++i) {
            const StrokeVector before = segmentNormal(at(i - 1), at(i));
            const StrokeVector after = i + 1 < count ? segmentNormal(at(i), at(i + 1)) : closing;
            const Pair pair = strokePair(i, miterNormal(before, after));
            mesh_.triangle(previous.left, previous.right, pair.left);
            mesh_.triangle(pair.left, previous.right, pair.right);
            previous = pair;
        }
        // The last pair joins the saved first pair, whose normal already took the closing segment
        // into account.
        if (loop) {
            mesh_.triangle(previous.left, previous.right, first.left);
            mesh_.triangle(first.left, previous.right, first.right);
        }
    }

    UiMesh& mesh_;
    const ryx::Batch& batch_;
    UiTexel white_;
    float half_;
};

}  // namespace

StrokeVector segmentNormal(StrokeVector a, StrokeVector b) {
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // Near-zero and NaN lengths give a zero normal instead of a division by almost nothing.
    if (!(length > 0.000001f)) return {};
    return {(a.y - b.y) / length, (b.x - a.x) / length};
}

StrokeVector miterNormal(StrokeVector na, StrokeVector nb) {
    const float dot = na.x * nb.x + na.y * nb.y;
    // Near a reversal 1 + dot approaches 0 and the corner would shoot far out, so the next
    // segment's normal is used alone.
    if (dot < -0.75f) return nb;
    // For a right angle, (0, 1) and (-1, 0) have dot 0 and give (-1, 1). Its length of about 1.41
    // keeps both segments at full width through the corner.
    return {(na.x + nb.x) / (1 + dot), (na.y + nb.y) / (1 + dot)};
}

void strokePath(UiMesh& mesh, const ryx::Batch& batch, UiTexel white) {
    if (batch.valid) Stroker(mesh, batch, white).run();
}

}  // namespace korvel

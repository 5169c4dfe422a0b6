// A small CPU rasteriser of the UI mesh that follows the UI shader contract: pixel-centre
// sampling, clip rectangles, bilinear atlas samples times the tint, procedural discs and
// strokes, and blending over the target by the output's alpha. Tests compare its pictures.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "render/image/image.h"
#include "render/ui/ui_mesh.h"

namespace korvel::testing {

// Channels are floats with 1 as full strength; a new pixel is transparent black.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// Draws add up: a later triangle blends over what earlier ones left in pixels_, so the order of
// indices and of draw calls shows in the picture.
class ReferenceRaster {
public:
    ReferenceRaster(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}

    void draw(const UiMesh& mesh, const Image& atlas) {
        // Adding 2 to i, rather than taking 2 from the unsigned size, keeps an empty mesh from
        // wrapping around. One or two leftover indices are ignored.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            triangle(mesh.vertices[mesh.indices[i]], mesh.vertices[mesh.indices[i + 1]],
                     mesh.vertices[mesh.indices[i + 2]], atlas);
        }
    }

    // The picture as RGBA8, each channel rounded.
    Image image() const {
        Image out{width_, height_, {}};
        out.rgba.reserve(pixels_.size() * 4);
        for (const Rgba& p : pixels_) {
            for (float channel : {p.r, p.g, p.b, p.a}) {
                // Colours are clamped only here, not while blending. A channel of 0.5 gives 127.5
                // and rounds to 128.
                out.rgba.push_back(static_cast<unsigned char>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)));
            }
        }
        return out;
    }

private:
    static float edge(const UiVertex& a, const UiVertex& b, float x, float y) {
        // Twice the signed area of a, b and the point. For a = (0, 0), b = (4, 0) and the point
        // (0, 4) it is 16; on the other side of the edge it is negative.
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    }

    // A centre exactly on an edge belongs to one of the two triangles sharing it.
    static bool owns(const UiVertex& a, const UiVertex& b) {
        // Two triangles on either side of an edge walk it in opposite directions once triangle()
        // has evened out the winding, so exactly one of them owns it. Otherwise a half-transparent
        // quad could blend twice, or leave gaps, along its diagonal.
        const float dy = b.y - a.y;
        return dy > 0 || (dy == 0 && b.x < a.x);
    }

    static bool inside(float w, const UiVertex& a, const UiVertex& b) { return w > 0 || (w == 0 && owns(a, b)); }

    void triangle(const UiVertex& v0, const UiVertex& in1, const UiVertex& in2, const Image& atlas) {
        const float area = edge(v0, in1, in2.x, in2.y);
        if (area == 0) return;
        // Swapping the last two vertices of a triangle wound the other way makes its area
        // positive, so one inside test serves both windings. v0 keeps its place because its clip
        // rectangle is the one used.
        const UiVertex& v1 = area > 0 ? in1 : in2;
        const UiVertex& v2 = area > 0 ? in2 : in1;
        const float total = std::fabs(area);
        // The screen-space change of u along x, constant over the triangle.
        const float dudx = ((v1.u - v0.u) * (v2.y - v0.y) - (v2.u - v0.u) * (v1.y - v0.y)) / total;
        // Bounds are cut to the picture, so a triangle wholly outside gives an empty loop: from x
        // = 400 in a picture 320 wide, x0 is 400 and x1 is 319.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({v0.x, v1.x, v2.x}))));
        const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({v0.x, v1.x, v2.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({v0.y, v1.y, v2.y}))));
        const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({v0.y, v1.y, v2.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                const float py = static_cast<float>(y) + 0.5f;
                // Each weight comes from the edge opposite its vertex, and the three add up to
                // total, which makes mix() a weighted average.
                const float w0 = edge(v1, v2, px, py);
                const float w1 = edge(v2, v0, px, py);
                const float w2 = edge(v0, v1, px, py);
                if (!inside(w0, v1, v2) || !inside(w1, v2, v0) || !inside(w2, v0, v1)) continue;
                // The clip rectangle is not interpolated: the first vertex's holds.
                if (v0.clipX1 > v0.clipX0 && v0.clipY1 > v0.clipY0 &&
                    (px < v0.clipX0 || px >= v0.clipX1 || py < v0.clipY0 || py >= v0.clipY1)) {
                    // An empty rectangle means no clipping, not that everything is hidden. With
                    // clip edges 200 and 260, the centres 200.5 to 259.5 are kept and 260.5 is
                    // dropped.
                    continue;
                }
                const auto mix = [&](float UiVertex::*field) {
                    return (v0.*field * w0 + v1.*field * w1 + v2.*field * w2) / total;
                };
                const Rgba tint{mix(&UiVertex::r), mix(&UiVertex::g), mix(&UiVertex::b), mix(&UiVertex::a)};
                blend(pixels_[std::size_t(y) * width_ + x],
                      shade(mix(&UiVertex::u), mix(&UiVertex::v), dudx, tint, atlas));
            }
        }
    }

    static Rgba shade(float u, float v, float dudx, const Rgba& tint, const Image& atlas) {
        // The sign of u picks the source: zero or more samples the atlas, while negative values
        // describe shapes centred on u = -2, discs if v is negative too and strokes otherwise.
        if (u >= 0) {
            const Rgba texel = sample(atlas, u, v);
            return {texel.r * tint.r, texel.g * tint.g, texel.b * tint.b, texel.a * tint.a};
        }
        float alpha = 0;
        if (v < 0) {
            // e is the number of pixels per unit of u, which is the disc's radius in pixels. With
            // e = 10, a point at distance 0.95 gets alpha 0.5. The second factor fades tiny discs,
            // down to nothing at a radius of half a pixel.
            const float e = 1 / std::max(std::fabs(dudx), 0.000001f);
            alpha = std::clamp((1 - std::hypot(u + 2, v + 2)) * e, 0.0f, 1.0f) * std::clamp(2 * e - 1, 0.0f, 1.0f);
        } else {
            // v acts as the stroke's width: at v = 3 the middle is opaque and |u + 2| = 0.75 gives
            // 0.5. Widths below 1 fade by the last factor.
            alpha = std::clamp((1 - std::fabs(u + 2)) * (v + 1) * 0.5f, 0.0f, 1.0f) * std::clamp(v, 0.0f, 1.0f);
        }
        return {tint.r, tint.g, tint.b, tint.a * alpha};
    }

    // Bilinear, clamped to the edge, at level 0.
    static Rgba sample(const Image& atlas, float u, float v) {
        // Texel centres lie at half positions, hence the shift. In an atlas 4 wide, u = 0.375
        // gives x = 1 and reads texel 1 alone. At u = 0, x is -0.5, and floor rather than
        // truncation gives -1, which clamps to texel 0.
        const float x = u * static_cast<float>(atlas.width) - 0.5f;
        const float y = v * static_cast<float>(atlas.height) - 0.5f;
        const int ix = static_cast<int>(std::floor(x));
        const int iy = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(ix);
        const float fy = y - static_cast<float>(iy);
        Rgba out;
        for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                const int sx = std::clamp(ix + dx, 0, atlas.width - 1);
                const int sy = std::clamp(iy + dy, 0, atlas.height - 1);
                const float weight = (dx != 0 ? fx : 1 - fx) * (dy != 0 ? fy : 1 - fy);
                const unsigned char* p = &atlas.rgba[(std::size_t(sy) * atlas.width + sx) * 4];
                out.r += weight * p[0] / 255.0f;
                out.g += weight * p[1] / 255.0f;
                out.b += weight * p[2] / 255.0f;
                out.a += weight * p[3] / 255.0f;
            }
        }
        return out;
    }

    static void blend(Rgba& target, const Rgba& source) {
        // Over a cleared pixel, white at alpha 0.5 leaves 0.5 in all four channels, so the stored
        // colour is already weighted by its alpha.
        const float a = std::clamp(source.a, 0.0f, 1.0f);
        target.r = source.r * a + target.r * (1 - a);
        target.g = source.g * a + target.g * (1 - a);
        target.b = source.b * a + target.b * (1 - a);
        target.a = a + target.a * (1 - a);
    }

    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

}  // namespace korvel::testing

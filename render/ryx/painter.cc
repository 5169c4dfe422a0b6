/*
 * Turns shapes into vertex lists and appends them to the frame as custom items, except filled
 * boxes, which go to Calyvane directly. Outlines and arcs are built in vertices_, cleared at the
 * start of each, and all batches pass through submitBatch, which checks them and packs header and
 * vertices into bytes_. Both buffers are shared scratch space, so one Painter must not be used
 * from two threads at once.
 */
#include "render/ryx/painter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "render/calyvane/calyvane_check.h"

namespace ryx {
namespace {

static_assert(std::endian::native == std::endian::little, "batches are stored little-endian as in memory");

constexpr float kTwoPi = 6.2831855f;
constexpr double kHalfPi = 1.5707963267948966;

uint32_t alphaOf(uint32_t colour) { return colour >> 24; }

// Clamps while still in double, so a huge value cannot overflow the integer conversion. A NaN
// would survive the clamp, so callers must rule it out first.
uint32_t clampedCeil(double value, uint32_t low, uint32_t high) {
    return static_cast<uint32_t>(std::clamp(std::ceil(value), double(low), double(high)));
}

}  // namespace

Painter::Painter(CalyvaneInstance* instance) : instance_(instance) {
    if (instance == nullptr) throw std::invalid_argument("Invalid Calyvane instance");
}

void Painter::fillBox(Box box, uint32_t colour, float radius) {
    if (box.width <= 0.0f || box.height <= 0.0f || alphaOf(colour) == 0) return;
    CalyvaneBoxDesc desc{};
    desc.rect.offset = {box.x, box.y, box.x + box.width, box.y + box.height};
    std::fill(std::begin(desc.radii), std::end(desc.radii), radius);
    desc.colour = colour;
    calyvane::check(calyvaneAddBox(instance_, &desc), "Ryx");
}

void Painter::strokeRoundedBox(Box box, uint32_t colour, float width, float radius) {
    if (box.width <= 0.0f || box.height <= 0.0f) return;
    if (!std::isfinite(radius)) throw std::invalid_argument("Invalid Ryx corner radius");
    // Half the shorter side is the most that fits without corners overlapping: a 100 by 20 box
    // asked for radius 30 gets 10.
    const float r = std::clamp(radius, 0.0f, std::min(box.width, box.height) / 2.0f);
    vertices_.clear();
    if (r < 0.5f) {
        vertices_.push_back({box.x, box.y, colour, 0.0f});
        vertices_.push_back({box.x + box.width, box.y, colour, 0.0f});
        vertices_.push_back({box.x + box.width, box.y + box.height, colour, 0.0f});
        vertices_.push_back({box.x, box.y + box.height, colour, 0.0f});
    } else {
        // The step count grows with the square root of the radius: r = 16 gives 8 steps, so 9
        // points a corner and 36 in all.
        const uint32_t n = clampedCeil(2.0 * std::sqrt(double(r)), 3, 40);
        const Point centres[4] = {{box.x + box.width - r, box.y + r},
                                  {box.x + box.width - r, box.y + box.height - r},
                                  {box.x + r, box.y + box.height - r},
                                  {box.x + r, box.y + r}};
        for (int c = 0; c < 4; ++c) {
            // Both ends of each quarter are included, and the loop's straight sides come from
            // joining one corner's last point to the next one's first.
            for (uint32_t i = 0; i <= n; ++i) {
                // The order of centres must match these angles: c = 0 runs from minus a quarter
                // turn to 0, which is the top right corner because y points down.
                const double angle = ((c - 1) + double(i) / n) * kHalfPi;
                vertices_.push_back({static_cast<float>(centres[c].x + std::cos(angle) * r),
                                     static_cast<float>(centres[c].y + std::sin(angle) * r), colour, 0.0f});
            }
        }
    }
    submitBatch(RYX_LOOP, vertices_, width);
}

void Painter::arc(float centreX, float centreY, float radius, float startAngle, float endAngle, uint32_t colour,
                  float width) {
    const float sweep = endAngle - startAngle;
    // A bad centre is not caught here but by the vertex check in submitBatch.
    if (!std::isfinite(radius) || !std::isfinite(sweep)) throw std::invalid_argument("Invalid Ryx arc");
    if (radius <= 0.0f || std::fabs(sweep) < 0.00001f) return;
    // Radius 100 over a full turn gives 10 * 6.283 * 1.5, about 94.2, so 95 segments.
    const uint32_t n = clampedCeil(std::sqrt(double(radius)) * std::fabs(double(sweep)) * 1.5, 4, 1024);
    const bool closed = std::fabs(std::fabs(sweep) - kTwoPi) < 0.0001f;
    // A closed loop leaves out the end point, which would repeat the first; an open strip needs
    // one point more than it has segments.
    const uint32_t count = closed ? n : n + 1;
    vertices_.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // Exactly the end angle at i = n, and never past it on the way.
        double angle = i == n ? endAngle : startAngle + double(sweep) * i / n;
        angle = sweep > 0 ? std::min(angle, double(endAngle)) : std::max(angle, double(endAngle));
        vertices_.push_back({static_cast<float>(centreX + std::cos(angle) * radius),
                             static_cast<float>(centreY + std::sin(angle) * radius), colour, 0.0f});
    }
    submitBatch(closed ? RYX_LOOP : RYX_STRIP, vertices_, width);
}

void Painter::circle(Point centre, float radius, uint32_t colour, float width) {
    arc(centre.x, centre.y, radius, 0.0f, kTwoPi, colour, width);
}

void Painter::dot(Point point, float radius, uint32_t colour) {
    if (radius <= 0.0f || alphaOf(colour) == 0) return;
    const Vertex vertex{point.x, point.y, colour, radius};
    // The radius travels in the vertex's extra field; the width of 1 merely satisfies the header
    // check, as it does for triangles.
    submitBatch(RYX_POINTS, {&vertex, 1}, 1.0f);
}

// Unlike dot, this skips nothing: a width of zero or less throws from submitBatch.
void Painter::line(Point a, Point b, uint32_t colour, float width) {
    const Vertex vertices[2] = {{a.x, a.y, colour, 0.0f}, {b.x, b.y, colour, 0.0f}};
    submitBatch(RYX_LINES, vertices, width);
}

void Painter::triangle(Point a, Point b, Point c, uint32_t colour) {
    const Vertex vertices[3] = {{a.x, a.y, colour, 0.0f}, {b.x, b.y, colour, 0.0f}, {c.x, c.y, colour, 0.0f}};
    submitBatch(RYX_TRIANGLES, vertices, 1.0f);
}

void Painter::submitBatch(uint32_t kind, std::span<const Vertex> vertices, float width) {
    if (vertices.empty()) return;
    if (vertices.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("Ryx batch too large");
    const BatchHeader header{RYX_BATCH_VERSION, kind, static_cast<uint32_t>(vertices.size()), width};
    // These are the tests decodeBatch repeats, so a bad batch throws at the drawing call instead
    // of being marked invalid when read back.
    if (!isValidHeader(header) || !std::all_of(vertices.begin(), vertices.end(), isFiniteVertex)) {
        throw std::invalid_argument("Invalid Ryx batch");
    }
    // The size must be exact, since decodeBatch refuses any other: two vertices make 16 + 32 = 48
    // bytes.
    bytes_.resize(sizeof header + vertices.size_bytes());
    std::memcpy(bytes_.data(), &header, sizeof header);
    std::memcpy(bytes_.data() + sizeof header, vertices.data(), vertices.size_bytes());
    CalyvaneCustomDesc desc{};
    calyvaneFillAnchor(&desc.rect, 0.0f);
    desc.tag = RYX_BATCH_TAG;
    desc.data = bytes_.data();
    desc.size = bytes_.size();
    const CalyvaneResult result = calyvaneAddCustom(instance_, &desc);
    if (result == CALYVANE_CAPACITY) throw std::length_error("Ryx exceeded Calyvane frame capacity");
    if (result != CALYVANE_OK) throw std::logic_error("Cannot submit Ryx batch to Calyvane");
}

}  // namespace ryx

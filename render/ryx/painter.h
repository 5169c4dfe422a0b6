// ryx::Painter: turns filled boxes into Calyvane boxes and outlines, arcs, circles, dots, lines
// and triangles into Ryx batches on the current Calyvane frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/calyvane/calyvane.h"
#include "render/ryx/batch.h"
#include "render/ryx/box.h"

namespace ryx {

class Painter {
public:
    explicit Painter(CalyvaneInstance* instance);

    void fillBox(Box box, uint32_t colour, float radius);
    void strokeRoundedBox(Box box, uint32_t colour, float width, float radius);
    // Angles in radians; a sweep of a full turn either way is a closed loop.
    void arc(float centreX, float centreY, float radius, float startAngle, float endAngle, uint32_t colour,
             float width);
    void circle(Point centre, float radius, uint32_t colour, float width);
    void dot(Point point, float radius, uint32_t colour);
    void line(Point a, Point b, uint32_t colour, float width);
    void triangle(Point a, Point b, Point c, uint32_t colour);
    // Validates the batch and appends it as a custom item covering the current layer.
    void submitBatch(uint32_t kind, std::span<const Vertex> vertices, float width);

private:
    CalyvaneInstance* instance_;
    std::vector<Vertex> vertices_;  // reused by every call
    std::vector<uint8_t> bytes_;    // the batch being submitted, reused
};

}  // namespace ryx

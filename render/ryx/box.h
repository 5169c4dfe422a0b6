// ryx::Box, the rectangle of every drawing call, and ryx::Point; both in pixels, y down.
#pragma once

namespace ryx {

struct Box {
    float x;
    float y;
    float width;
    float height;
};

struct Point {
    float x;
    float y;
};

}  // namespace ryx

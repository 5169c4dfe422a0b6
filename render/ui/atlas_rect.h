// A rectangle of texels: what the UI atlas reports as changed and what the renderer's partial
// texture updates copy.
#pragma once

namespace korvel {

struct AtlasRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const AtlasRect&, const AtlasRect&) = default;
};

}  // namespace korvel

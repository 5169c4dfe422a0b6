// A WidgetTest for covers: projects with cover files, pictures of one colour, and the colour a
// painted frame shows at a point, read from the frame's mesh and the atlas.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/gui/widget_fixture.h"
#include "tests/support/png_image.h"
#include "tests/support/project_folder.h"

namespace hub::testing {

using Rgba = std::array<int, 4>;

inline constexpr Rgba kRed{255, 0, 0, 255};
inline constexpr Rgba kBlue{0, 0, 255, 255};
inline constexpr Rgba kGreen{0, 255, 0, 255};

// The first pixel of a picture; all -1 for none.
inline Rgba firstPixel(const korvel::Image& image) {
    if (image.rgba.empty()) return {-1, -1, -1, -1};
    return {image.rgba[0], image.rgba[1], image.rgba[2], image.rgba[3]};
}

// A new project "Orbit" in the folder, as read from disk but not listed.
inline Project projectIn(const std::filesystem::path& folder) {
    Project project;
    project.file = korvel::testing::writeProject(folder, "Orbit");
    project.exists = true;
    project.name = "Orbit";
    return project;
}

// A PNG of one colour.
inline std::string solidPng(int width, int height, Rgba colour) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i) {
        for (int channel : colour) pixels.push_back(static_cast<unsigned char>(channel));
    }
    return korvel::testing::pngOf(pixels, width, height);
}

class CoverTest : public WidgetTest {
protected:
    // A listed project in root / name, read as the View lists it.
    Project listedProject(const std::string& name) {
        const std::filesystem::path file = korvel::testing::writeProject(root / name, name);
        hub->track(file, false);
        view->reload();
        return project(name);
    }

    const Project& project(const std::string& name) const {
        for (const Project& listed : view->projects) {
            if (listed.name == name) return listed;
        }
        throw std::runtime_error("The View lists no project " + name + ".");
    }

    // The colour at a point of the frame's mesh: the last triangle that covers it and whose clip,
    // if any, holds it, its atlas texel tinted by its vertex colour.
    Rgba shownAt(const korvel::UiMesh& mesh, float x, float y) {
        const korvel::Image& atlas = ui->atlasImage();
        Rgba found{-1, -1, -1, -1};
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const korvel::UiVertex& a = mesh.vertices[mesh.indices[t]];
            const korvel::UiVertex& b = mesh.vertices[mesh.indices[t + 1]];
            const korvel::UiVertex& c = mesh.vertices[mesh.indices[t + 2]];
            const bool clipped = a.clipX1 > a.clipX0;  // an unclipped vertex has an empty clip
            if (clipped && (x < a.clipX0 || x >= a.clipX1 || y < a.clipY0 || y >= a.clipY1)) continue;
            const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            if (area == 0) continue;
            const float wb = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / area;
            const float wc = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / area;
            const float wa = 1 - wb - wc;
            if (wa < 0 || wb < 0 || wc < 0) continue;
            const float u = wa * a.u + wb * b.u + wc * c.u;
            const float v = wa * a.v + wb * b.v + wc * c.v;
            const int tx = std::clamp(static_cast<int>(u * atlas.width), 0, atlas.width - 1);
            const int ty = std::clamp(static_cast<int>(v * atlas.height), 0, atlas.height - 1);
            const unsigned char* texel = &atlas.rgba[(static_cast<std::size_t>(ty) * atlas.width + tx) * 4];
            const float tint[4] = {wa * a.r + wb * b.r + wc * c.r, wa * a.g + wb * b.g + wc * c.g,
                                   wa * a.b + wb * b.b + wc * c.b, wa * a.a + wb * b.a + wc * c.a};
            for (int channel = 0; channel < 4; ++channel) {
                found[channel] = static_cast<int>(texel[channel] * tint[channel] + 0.5f);
            }
        }
        return found;
    }

    // One frame painting the project's cover into the box; the colour at a point of the box
    // (fractions of its size from its top left).
    Rgba coverColour(const Project& shown, float across = 0.5f, float down = 0.5f) {
        const ryx::Box box{100, 100, 480, 270};
        ui->beginFrame(1160, 738, 0, 0, false);
        view->hitId = 1;
        view->clip = {0, 0, view->width, view->height};
        view->cover(shown, box);
        return shownAt(ui->buildMesh(), box.x + box.width * across, box.y + box.height * down);
    }
};

}  // namespace hub::testing

// A Projects-page-like scene for the UI context: 1,000 text items of 20 to 40 characters in three
// sizes, in 250 tiles of four lines, each tile a rounded box in a clip group.
#pragma once

#include <string>
#include <vector>

#include "render/ryx/clip_scope.h"
#include "render/ryx/painter.h"
#include "render/ui/ui_context.h"

namespace korvel::testing {

inline constexpr float kProjectsSceneSizes[] = {13, 16, 20};

inline std::vector<std::string> projectsSceneTexts() {
    static const char* const words[] = {"Project", "Korvel",    "Demo", "Racing", "Forest", "Tower", "Engine", "Cloud",
                                        "Draft",   "Published", "2026", "v1.4.2", "Night",  "Arena", "Studio", "Map"};
    std::vector<std::string> texts;
    // A fixed seed and wrapping unsigned arithmetic give the same texts on every run, so drawings
    // can be compared.
    unsigned seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        // Lengths cycle from 20 to 40: item 0 has 20 characters, item 20 has 40 and item 21 has 20
        // again.
        const std::size_t length = 20 + static_cast<std::size_t>(i % 21);
        std::string text;
        while (text.size() < length) {
            seed = seed * 1103515245 + 12345;
            if (!text.empty()) text += ' ';
            // The index comes from the higher bits because the low bits of such a generator repeat
            // quickly. The modulus must equal the number of words.
            text += words[(seed >> 16) % 16];
        }
        // Whole words usually overshoot, so the cut may fall inside a word or just after a space.
        // The words are ASCII, so no character is split.
        text.resize(length);
        texts.push_back(text);
    }
    return texts;
}

inline void addProjectsSceneText(UiContext& context, float x, float y, const std::string& text, float px) {
    CalyvanePlacement placement{};
    placement.version = 1;
    // The last two numbers are the right and bottom edges, not a size. At 300 wide, the rectangle
    // runs past the 185 wide tile, whose clip cuts it.
    placement.rect.anchor = {x, y, x + 300, y + 24};
    calyvanePointAnchor(&placement.transform);
    CalyvaneTextDesc desc{};
    desc.utf8 = text.data();
    desc.length = text.size();
    desc.fontKey = uiFontKey(px, 0);
    desc.alignY = 0.5f;
    desc.colour = 0xFFFFFFFF;
    calyvaneAddText(context.calyvane(), &placement, &desc);
}

// Begins a frame (1920 x 1080 unless told) and adds the scene; the caller builds the mesh.
inline void drawProjectsScene(UiContext& context, ryx::Painter& painter, const std::vector<std::string>& texts,
                              int width = 1920, int height = 1080) {
    context.beginFrame(width, height, 10, 10, false);
    // Ten columns by 25 rows: the last tile starts at (1710, 1008) and ends at (1895, 1048),
    // inside the default frame.
    for (int tile = 0; tile < 250; ++tile) {
        const float x = static_cast<float>(tile % 10) * 190;
        const float y = static_cast<float>(tile / 10) * 42;
        ryx::ClipScope clip(context.calyvane(), {x, y, 185, 40});
        painter.fillBox({x, y, 185, 40}, 0xFF302020, 6);
        for (int line = 0; line < 4; ++line) {
            // The last index is 249 * 4 + 3 = 999, so texts must hold at least 1,000 entries.
            const int i = tile * 4 + line;
            addProjectsSceneText(context, x + 4, y + static_cast<float>(line) * 10, texts[static_cast<std::size_t>(i)],
                                 kProjectsSceneSizes[i % 3]);
        }
    }
}

}  // namespace korvel::testing

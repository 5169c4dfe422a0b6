// The small 2D scene of the picture tests: boxes, an outline, a circle, lines, text in three sizes,
// a clipped box, a half-transparent box and a stretched checker sprite, built through the whole 2D stack into a UI
// mesh.
#pragma once

#include <cstdint>
#include <filesystem>

#include "render/drevo/canvas.h"
#include "render/image/image.h"
#include "render/ryx/clip_scope.h"
#include "render/ryx/painter.h"
#include "render/ui/ui_context.h"

namespace korvel::testing {

inline constexpr int kUiSceneWidth = 320;
inline constexpr int kUiSceneHeight = 200;
inline constexpr std::uint32_t kUiSceneBackground = 0xFF302010;
inline constexpr std::uint32_t kUiSceneRed = 0xFF2020E0;
inline constexpr std::uint32_t kUiSceneGreen = 0xFF40C040;
inline constexpr std::uint32_t kUiSceneText = 0xFFF0F0F0;
inline constexpr std::uint32_t kUiSceneHalfWhite = 0x80FFFFFF;

inline Image uiSceneChecker(int size) {
    Image image{size, size, {}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const unsigned char v = ((x / 4 + y / 4) % 2) != 0 ? 255 : 0;
            image.rgba.insert(image.rgba.end(), {v, 128, static_cast<unsigned char>(255 - v), 255});
        }
    }
    return image;
}

// A context for the scene with its one font; the checker is image key 1.
inline UiFonts uiSceneFonts(const std::filesystem::path& font) { return {font, {}, {}, 400, 600}; }

// Adds the scene to a new frame of context and builds its mesh.
inline const UiMesh& buildUiScene(UiContext& context) {
    context.putImage(1, uiSceneChecker(16));
    context.beginFrame(kUiSceneWidth, kUiSceneHeight, -1, -1, false);
    drevo::Canvas canvas(context.calyvane(), uiFontKey, Theme{}, 1);
    ryx::Painter& painter = canvas.painter();
    painter.fillBox({0, 0, kUiSceneWidth, kUiSceneHeight}, kUiSceneBackground, 0);
    painter.fillBox({10, 10, 100, 50}, kUiSceneRed, 0);
    painter.fillBox({120, 10, 60, 50}, kUiSceneGreen, 10);
    painter.strokeRoundedBox({190, 10, 60, 50}, kUiSceneText, 2, 8);
    painter.circle({285, 35}, 25, kUiSceneGreen, 2);
    painter.line({10, 75}, {150, 95}, kUiSceneText, 1.5f);
    painter.line({10, 100}, {150, 100}, kUiSceneRed, 3);
    canvas.drawText({10, 108, 200, 20}, "Projects 13px", {13, 0, 0, 0}, kUiSceneText, 0, false);
    canvas.drawText({10, 130, 200, 24}, "Installs 16px", {16, 0, 0, 0}, kUiSceneText, 0, false);
    canvas.drawText({10, 155, 200, 30}, "Settings 20px", {20, 1, 0.5f, 0}, kUiSceneText, 0, false);
    {
        ryx::ClipScope clip(context.calyvane(), {200, 120, 60, 40});
        painter.fillBox({180, 100, 100, 80}, kUiSceneRed, 0);
    }
    // Half over the plain box, half over the background.
    painter.fillBox({90, 40, 25, 25}, kUiSceneHalfWhite, 0);
    const UiSprite sprite{1, 280, 150, 32, 32, 0xFFFFFFFF, 0};
    context.drawSprites({&sprite, 1});
    return context.buildMesh();
}

}  // namespace korvel::testing

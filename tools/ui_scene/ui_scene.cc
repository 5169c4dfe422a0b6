// ui_scene FONT ASSETS OUT [--validate] [--window]: draws the picture tests' 2D scene through the
// renderer, off screen or (with --window) on a window under DISPLAY, and writes its screenshot
// PNG to OUT. Exits 1 with the failure's message on standard error.
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>

#include "render/renderer/renderer.h"
#include "render/window/window.h"
#include "tests/render/support/ui_scene.h"

namespace {

using namespace korvel;

void drawScene(const std::filesystem::path& font, const std::filesystem::path& assets, const std::filesystem::path& out,
               bool validate, bool onWindow) {
    UiContext context(testing::uiSceneFonts(font));
    const UiMesh& mesh = testing::buildUiScene(context);
    std::optional<Window> window;
    std::optional<NativeWindow> native;
    if (onWindow) {
        window.emplace(testing::kUiSceneWidth, testing::kUiSceneHeight, "UI scene", false);
        native = window->nativeHandle();
    }
    Renderer renderer(native ? &*native : nullptr, assets, validate, 1);
    const int32_t atlas = renderer.createTexture(context.atlasImage(), false);
    const int width = window ? window->framebufferWidth() : testing::kUiSceneWidth;
    const int height = window ? window->framebufferHeight() : testing::kUiSceneHeight;
    renderer.frame(width, height, &mesh, atlas, out);
}

}  // namespace

int main(int argc, char** argv) {
    bool validate = false;
    bool onWindow = false;
    int positional = 0;
    const char* args[3] = {};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--validate") {
            validate = true;
        } else if (arg == "--window") {
            onWindow = true;
        } else if (positional < 3) {
            args[positional++] = argv[i];
        } else {
            positional = 4;
        }
    }
    if (positional != 3) {
        std::cerr << "Usage: ui_scene FONT ASSETS OUT [--validate] [--window]\n";
        return 2;
    }
    try {
        drawScene(args[0], args[1], args[2], validate, onWindow);
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
    return 0;
}

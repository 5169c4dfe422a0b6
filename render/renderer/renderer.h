// korvel::Renderer: draws the UI mesh through Vesk onto a window or off screen, keeps the
// sampled textures draws refer to, and writes what it drew as a PNG screenshot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "render/image/image.h"
#include "render/ui/atlas_rect.h"
#include "render/window/window.h"

namespace korvel {

struct UiMesh;

class Renderer {
public:
    // window may be null: no surface and no swapchain, frames are drawn off screen only.
    // assetDir holds uiVS.spv and uiPS.spv. mode 1 is the UI-only renderer; any other mode
    // is the full-scene renderer, whose assetDir also holds the scene shaders.
    Renderer(const NativeWindow* window, const std::filesystem::path& assetDir, bool validate, int mode);

    // The public index of a new texture: the white texture is -1, the first created one 0.
    int32_t createTexture(const Image& image, bool srgb);
    // Copies the rectangles of image into texture index; a different size or format replaces it.
    void updateTexture(int32_t index, const Image& image, bool srgb, const AtlasRect* rects, std::size_t count);

    // Draws mesh (may be null) with texture index in one pass of width x height pixels and
    // presents it; a non-empty screenshot path also writes the frame there as PNG.
    void frame(int32_t width, int32_t height, const UiMesh* mesh, int32_t textureIndex,
               const std::filesystem::path& screenshot);

    struct Impl;

private:
    // The scene path reaches the implementation through render/renderer/access.h.
    friend struct RendererAccess;
    std::shared_ptr<Impl> impl_;
};

}  // namespace korvel

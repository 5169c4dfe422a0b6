/*
 * Turns a mapped read-back buffer into a PNG in two separate steps, so the packed copy lets the
 * mapping end before any file is touched.
 */
#include "render/renderer/screenshot.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace korvel {

std::vector<unsigned char> packReadback(const unsigned char* mapped, uint32_t rowPitch, ReadbackRect rect, bool bgra) {
    const std::size_t rowBytes = static_cast<std::size_t>(rect.width) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<std::size_t>(rect.height));
    for (int row = 0; row < rect.height; ++row) {
        // With a pitch of 256 and a rectangle at x 2, y 1, row 0 starts at byte 2 * 4 + 1 * 256 =
        // 264.
        const std::size_t source =
            static_cast<std::size_t>(rect.x) * 4 + static_cast<std::size_t>(rect.y + row) * rowPitch;
        std::memcpy(pixels.data() + static_cast<std::size_t>(row) * rowBytes, mapped + source, rowBytes);
    }
    if (bgra) {
        for (std::size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    }
    return pixels;
}

void writeScreenshot(const std::filesystem::path& path, const std::vector<unsigned char>& rgba, int width, int height) {
    const auto fail = [&] { return std::runtime_error("Can't save screenshot " + path.string()); };
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    int length = 0;
    // The encoder's buffer comes from malloc, so free is its deleter and also runs on the throws
    // below.
    const std::unique_ptr<unsigned char, decltype(&std::free)> encoded(
        stbi_write_png_to_mem(rgba.data(), width * 4, width, height, 4, &length), &std::free);
    if (!file || encoded == nullptr || length <= 0) throw fail();
    file.write(reinterpret_cast<const char*>(encoded.get()), length);
    // Brings out write errors still held back by the stream's buffer, which the destructor would
    // swallow.
    file.flush();
    if (!file) throw fail();
}

}  // namespace korvel

// RGBA images of the user interface and the functions that decode them from bytes or files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

namespace korvel {

// Rows from top to bottom, four 8-bit channels R, G, B, A a pixel, not premultiplied.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

// Decodes PNG bytes to 8-bit RGBA under the calling thread's decode budget.
Image decodeImageData(const unsigned char* bytes, std::size_t length);
Image decodeImage(std::span<const unsigned char> bytes);
Image loadImage(const std::filesystem::path& path);

}  // namespace korvel

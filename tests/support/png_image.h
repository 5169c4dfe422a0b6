// Pictures for the image decoders: PNG and JPEG bytes of chosen pixels and extra PNG chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "tests/support/base64_text.h"

namespace korvel::testing {

// RGBA pixels whose bytes tell their place, so a shifted or flipped row shows.
inline std::vector<unsigned char> patternPixels(int width, int height) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x), static_cast<unsigned char>(y),
                                         static_cast<unsigned char>(x ^ y), static_cast<unsigned char>(255 - x)});
        }
    }
    return pixels;
}

inline void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// channels 1 to 4: grey, grey and alpha, RGB, RGBA, taken from the first bytes of each pixel.
inline std::string pngOf(const std::vector<unsigned char>& rgba, int width, int height, int channels = 4) {
    std::vector<unsigned char> packed;
    for (std::size_t i = 0; i < rgba.size(); i += 4) packed.insert(packed.end(), &rgba[i], &rgba[i] + channels);
    std::string out;
    stbi_write_png_to_func(appendTo, &out, width, height, channels, packed.data(), width * channels);
    return out;
}

inline std::string jpegOf(const std::vector<unsigned char>& rgba, int width, int height) {
    std::string out;
    stbi_write_jpg_to_func(appendTo, &out, width, height, 4, rgba.data(), 90);
    return out;
}

inline std::uint32_t crc32Of(std::string_view bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string bigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// The PNG with an ancillary text chunk of `size` data bytes after its header chunk.
inline std::string withTextChunk(const std::string& png, std::size_t size) {
    const std::string typeAndData = "tEXt" + std::string("pad") + '\0' + std::string(size - 4, 'x');
    const std::string chunk =
        bigEndian(static_cast<std::uint32_t>(size)) + typeAndData + bigEndian(crc32Of(typeAndData));
    constexpr std::size_t kAfterHeader = 8 + 25;
    return png.substr(0, kAfterHeader) + chunk + png.substr(kAfterHeader);
}

// The PNG whose header claims another size, with its checksum mended.
inline std::string withClaimedSize(std::string png, std::uint32_t width, std::uint32_t height) {
    png.replace(16, 4, bigEndian(width));
    png.replace(20, 4, bigEndian(height));
    png.replace(29, 4, bigEndian(crc32Of(std::string_view(png).substr(12, 17))));
    return png;
}

}  // namespace korvel::testing

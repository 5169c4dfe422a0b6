// Pictures for the image decoders: PNG and JPEG bytes of chosen pixels and extra PNG chunks.
#pragma once

#include <algorithm>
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

inline std::string pngChunk(const std::string& type, const std::string& data) {
    return bigEndian(static_cast<std::uint32_t>(data.size())) + type + data + bigEndian(crc32Of(type + data));
}

// A zlib stream of stored blocks: valid, uncompressed, and written without a compressor.
inline std::string storedZlib(const std::string& bytes) {
    std::string out = "\x78\x01";
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (unsigned char byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    do {
        const std::size_t size = std::min<std::size_t>(bytes.size() - at, 65535);
        out += static_cast<char>(at + size == bytes.size() ? 1 : 0);
        out += {static_cast<char>(size & 0xff), static_cast<char>(size >> 8), static_cast<char>(~size & 0xff),
                static_cast<char>(~size >> 8 & 0xff)};
        out += bytes.substr(at, size);
        at += size;
    } while (at < bytes.size());
    return out + bigEndian(b << 16 | a);
}

// A PNG of any bit depth and colour type, plain or Adam7-interlaced; `sample` gives the bytes
// of the pixel at (x, y) as stored (whole bytes per pixel, so depths of 8 and 16);
// `extraChunks` stand between the header and the image data (a palette, say).
template <typename Sample>
std::string encodedPng(std::uint32_t width, std::uint32_t height, int depth, int colourType, bool interlaced,
                       Sample sample, const std::string& extraChunks = "") {
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = interlaced
                                         ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                         : std::vector<Pass>{{0, 0, 1, 1}};
    std::string rows;
    for (const Pass& pass : passes) {
        if (pass.x0 >= width) continue;
        for (std::uint32_t y = pass.y0; y < height; y += pass.dy) {
            rows += '\0';
            for (std::uint32_t x = pass.x0; x < width; x += pass.dx) rows += sample(x, y);
        }
    }
    const std::string header = bigEndian(width) + bigEndian(height) +
                               std::string{static_cast<char>(depth), static_cast<char>(colourType), 0, 0,
                                           static_cast<char>(interlaced ? 1 : 0)};
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + extraChunks +
           pngChunk("IDAT", storedZlib(rows)) + pngChunk("IEND", "");
}

}  // namespace korvel::testing

#include "platform/png.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

// The most one decoding on this thread may take in one allocation. A chunk length is read
// before its bytes, so without it a PNG of a few bytes could make the decoder reserve 2 GiB.
thread_local std::size_t allocationLimit = 0;

void* boundedMalloc(std::size_t size) noexcept { return size <= allocationLimit ? std::malloc(size) : nullptr; }

void* boundedRealloc(void* memory, std::size_t size) noexcept {
    return size <= allocationLimit ? std::realloc(memory, size) : nullptr;
}

}  // namespace

// Our own copy of the decoder, PNG only, kept private to this file. The dimension cap stops a
// header from asking for a picture far beyond what any caller wants before it is checked.
#define STBI_MALLOC(size) boundedMalloc(size)
#define STBI_REALLOC(memory, size) boundedRealloc(memory, size)
#define STBI_FREE(memory) std::free(memory)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 4096
#include <stb/stb_image.h>

namespace korvel::platform {
namespace {

struct StbFree {
    void operator()(stbi_uc* pixels) const noexcept { stbi_image_free(pixels); }
};

}  // namespace

bool startsWithPngSignature(std::string_view bytes) noexcept {
    return bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8));
}

std::vector<unsigned char> decodePngRgba(const unsigned char* data, std::size_t size, std::uint32_t width,
                                         std::uint32_t height) noexcept {
    if (size > INT_MAX || width == 0 || height == 0 || width > STBI_MAX_DIMENSIONS || height > STBI_MAX_DIMENSIONS) {
        return {};
    }
    // Room for the compressed data and for the filtered rows at 16 bits per channel, twice
    // over, as the decoder grows its buffers by doubling.
    const std::size_t rows = static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 8);
    allocationLimit = 2 * std::max(size, rows) + 65536;
    const int length = static_cast<int>(size);
    int x = 0;
    int y = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &x, &y, &channels) || static_cast<std::uint32_t>(x) != width ||
        static_cast<std::uint32_t>(y) != height) {
        return {};
    }
    std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, length, &x, &y, &channels, 4));
    if (!pixels || static_cast<std::uint32_t>(x) != width || static_cast<std::uint32_t>(y) != height) {
        return {};
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    try {
        return std::vector<unsigned char>(pixels.get(), pixels.get() + bytes);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace korvel::platform

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "render/image/decode_budget.h"
#include "render/image/image.h"

// Our own copy of the decoder, kept private to this file, allocating only through the decode
// budget (a prebuilt copy would allocate with plain malloc and escape it). Only PNG is read:
// this decoder's JPEG path writes past its Huffman tables on crafted files, and pictures come
// from outside.
// A refused allocation is reported as "outofmem" even where the decoder itself would give no
// reason (its first zlib buffer), so a spent budget always says so.
static void* stbBudgetMalloc(std::size_t size) noexcept;
static void* stbBudgetRealloc(void* pointer, std::size_t oldSize, std::size_t newSize) noexcept;
#define STBI_MALLOC(size) stbBudgetMalloc(size)
#define STBI_REALLOC_SIZED(pointer, oldSize, newSize) stbBudgetRealloc(pointer, oldSize, newSize)
#define STBI_REALLOC(pointer, size) stbBudgetRealloc(pointer, 0, size)
#define STBI_FREE(pointer) std::free(pointer)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

static void* stbBudgetMalloc(std::size_t size) noexcept {
    void* memory = korvel::budgetMalloc(size);
    if (memory == nullptr) stbi__g_failure_reason = "outofmem";
    return memory;
}

static void* stbBudgetRealloc(void* pointer, std::size_t oldSize, std::size_t newSize) noexcept {
    void* memory = korvel::budgetRealloc(pointer, oldSize, newSize);
    if (memory == nullptr) stbi__g_failure_reason = "outofmem";
    return memory;
}

namespace korvel {
namespace {

struct StbFree {
    void operator()(stbi_uc* pixels) const noexcept { stbi_image_free(pixels); }
};

[[noreturn]] void decodingFailed() {
    const char* reason = stbi_failure_reason();
    throw std::runtime_error(std::string("Image decoding failed: ") +
                             (reason != nullptr ? reason : "invalid image or decode budget exceeded"));
}

}  // namespace

Image decodeImageData(const unsigned char* bytes, std::size_t length) {
    if (bytes == nullptr || length == 0 || length > INT32_MAX) throw std::runtime_error("Invalid image size");
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi__g_failure_reason = nullptr;  // a reason left by an earlier decode is not this one's
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(bytes, static_cast<int>(length), &width, &height, &channels, 4));
    if (!pixels) decodingFailed();
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 4);
    return image;
}

}  // namespace korvel

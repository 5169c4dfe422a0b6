#include "platform/image_decoder.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// The allocator of the decode running on this thread; none outside a decode, so nothing else
// can make the decoder allocate.
thread_local korvel::platform::DecodeAllocator* threadAllocator = nullptr;

}  // namespace

// Kept private to this file, and compiled here rather than taken prebuilt, which would
// allocate with plain malloc past every caller's rules. Only PNG is read: this decoder's JPEG
// path writes past its Huffman tables on crafted files, and pictures come from outside. A
// refused allocation is reported as "outofmem" even where the decoder itself would give no
// reason (its first zlib buffer), so a spent budget always says so.
static void* stbMalloc(std::size_t size) noexcept;
static void* stbRealloc(void* memory, std::size_t oldSize, std::size_t newSize) noexcept;
#define STBI_MALLOC(size) stbMalloc(size)
#define STBI_REALLOC_SIZED(memory, oldSize, newSize) stbRealloc(memory, oldSize, newSize)
#define STBI_FREE(memory) std::free(memory)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

static void* stbMalloc(std::size_t size) noexcept {
    void* memory = threadAllocator != nullptr ? threadAllocator->allocate(size) : nullptr;
    if (memory == nullptr) stbi__g_failure_reason = "outofmem";
    return memory;
}

static void* stbRealloc(void* memory, std::size_t oldSize, std::size_t newSize) noexcept {
    void* grown = threadAllocator != nullptr ? threadAllocator->reallocate(memory, oldSize, newSize) : nullptr;
    if (grown == nullptr) stbi__g_failure_reason = "outofmem";
    return grown;
}

namespace korvel::platform {
namespace {

// Puts an allocator in force on this thread for one decode, and the one before back after it.
class AllocatorScope {
public:
    explicit AllocatorScope(DecodeAllocator& allocator) noexcept : previous_(threadAllocator) {
        threadAllocator = &allocator;
    }
    ~AllocatorScope() { threadAllocator = previous_; }
    AllocatorScope(const AllocatorScope&) = delete;
    AllocatorScope& operator=(const AllocatorScope&) = delete;

private:
    DecodeAllocator* previous_;
};

struct StbFree {
    void operator()(stbi_uc* pixels) const noexcept { stbi_image_free(pixels); }
};

}  // namespace

std::optional<PictureSize> readPictureSize(const unsigned char* data, std::size_t size) noexcept {
    int width = 0;
    int height = 0;
    int channels = 0;
    if (size > INT_MAX || !stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) {
        return std::nullopt;
    }
    return PictureSize{width, height};
}

DecodedPicture decodePictureRgba(const unsigned char* data, std::size_t size, DecodeAllocator& allocator) {
    DecodedPicture picture;
    if (size > INT_MAX) {
        picture.failure = "too large";
        return picture;
    }
    stbi__g_failure_reason = nullptr;  // a reason left by an earlier decode is not this one's
    std::unique_ptr<stbi_uc, StbFree> pixels;
    {
        const AllocatorScope scope(allocator);
        int channels = 0;
        pixels.reset(stbi_load_from_memory(data, static_cast<int>(size), &picture.width, &picture.height, &channels, 4));
    }
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        picture.failure = reason != nullptr ? reason : "";
        picture.width = 0;
        picture.height = 0;
        return picture;
    }
    picture.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(picture.width) * picture.height * 4);
    return picture;
}

}  // namespace korvel::platform

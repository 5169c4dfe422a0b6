#include "platform/png.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <utility>

#include "platform/image_decoder.h"

namespace korvel::platform {
namespace {

// The largest side asked for: with the header's size checked against it before any pixel
// memory is taken, no header can ask for a picture far beyond what any caller wants.
constexpr std::uint32_t kLargestSide = 4096;

// No single allocation beyond a limit. A chunk length is read before its bytes, so without it
// a PNG of a few bytes could make the decoder reserve 2 GiB.
class BoundedAllocator final : public DecodeAllocator {
public:
    explicit BoundedAllocator(std::size_t limit) noexcept : limit_(limit) {}

    void* allocate(std::size_t size) noexcept override { return size <= limit_ ? std::malloc(size) : nullptr; }

    void* reallocate(void* memory, std::size_t, std::size_t newSize) noexcept override {
        return newSize <= limit_ ? std::realloc(memory, newSize) : nullptr;
    }

private:
    std::size_t limit_;
};

}  // namespace

bool startsWithPngSignature(std::string_view bytes) noexcept {
    return bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8));
}

std::vector<unsigned char> decodePngRgba(const unsigned char* data, std::size_t size, std::uint32_t width,
                                         std::uint32_t height) noexcept {
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
        return {};
    }
    const std::optional<PictureSize> claimed = readPictureSize(data, size);
    if (!claimed || static_cast<std::uint32_t>(claimed->width) != width ||
        static_cast<std::uint32_t>(claimed->height) != height) {
        return {};
    }
    // Room for the compressed data and for the filtered rows at 16 bits per channel, twice
    // over, as the decoder grows its buffers by doubling.
    const std::size_t rows = static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 8);
    BoundedAllocator allocator(2 * std::max(size, rows) + 65536);
    try {
        DecodedPicture picture = decodePictureRgba(data, size, allocator);
        if (picture.rgba.empty() || static_cast<std::uint32_t>(picture.width) != width ||
            static_cast<std::uint32_t>(picture.height) != height) {
            return {};
        }
        return std::move(picture.rgba);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace korvel::platform

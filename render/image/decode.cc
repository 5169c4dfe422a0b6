/*
 * Turns encoded picture bytes into an Image through the platform decoder, giving it an allocator
 * tied to the thread's decode budget. An empty pixel buffer signals failure and becomes a
 * runtime_error.
 */
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/image_decoder.h"
#include "render/image/decode_budget.h"
#include "render/image/image.h"

namespace korvel {
namespace {

// Every allocation of the decoder is charged to the calling thread's decode budget.
class BudgetAllocator final : public platform::DecodeAllocator {
public:
    void* allocate(std::size_t size) noexcept override { return budgetMalloc(size); }

    // A null result means the budget or the system refused the growth; the old block then stays
    // valid.
    void* reallocate(void* memory, std::size_t oldSize, std::size_t newSize) noexcept override {
        return budgetRealloc(memory, oldSize, newSize);
    }
};

}  // namespace

Image decodeImageData(const unsigned char* bytes, std::size_t length) {
    if (bytes == nullptr || length == 0 || length > INT32_MAX) throw std::runtime_error("Invalid image size");
    BudgetAllocator allocator;
    platform::DecodedPicture picture = platform::decodePictureRgba(bytes, length, allocator);
    if (picture.rgba.empty()) {
        // A refused allocation may bring no message of its own, so the fallback text names the
        // budget as well.
        throw std::runtime_error("Image decoding failed: " +
                                 (picture.failure.empty() ? "invalid image or decode budget exceeded" : picture.failure));
    }
    Image image;
    image.width = picture.width;
    image.height = picture.height;
    image.rgba = std::move(picture.rgba);
    return image;
}

}  // namespace korvel

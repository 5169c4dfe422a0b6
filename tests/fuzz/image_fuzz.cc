// Hostile pictures: whatever the bytes, the image decoder under a budget either throws its
// runtime_error or returns width x height RGBA pixels, and never reads or writes out of bounds.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "render/image/decode_budget.h"
#include "render/image/image.h"

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvel::DecodeBudgetScope scope(32u << 20);
    try {
        const korvel::Image image = korvel::decodeImageData(data, size);
        require(image.width > 0 && image.height > 0);
        require(image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4);
    } catch (const std::runtime_error&) {
    }
    require(korvel::decodeBudget() <= (32u << 20));
    return 0;
}

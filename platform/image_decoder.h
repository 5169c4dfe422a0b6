// The program's one copy of the PNG decoder, each decode allocating by the caller's own rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korvel::platform {

// Grants or refuses each allocation of a decode. A granted block comes from std::malloc or
// std::realloc, as the decoder frees it with std::free; a refused one gives null and leaves a
// reallocated block as it was.
class DecodeAllocator {
public:
    virtual void* allocate(std::size_t size) noexcept = 0;
    virtual void* reallocate(void* memory, std::size_t oldSize, std::size_t newSize) noexcept = 0;

protected:
    ~DecodeAllocator() = default;
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Rows from the top, 4 bytes a pixel (red, green, blue, alpha); on failure no pixels and the
// decoder's short reason ("outofmem" for a refused allocation), or an empty one where it gave none.
struct DecodedPicture {
    std::vector<unsigned char> rgba;
    int width = 0;
    int height = 0;
    std::string failure;
};

// The size a PNG header claims, read without allocating, or nothing when the bytes are no PNG.
std::optional<PictureSize> readPictureSize(const unsigned char* data, std::size_t size) noexcept;

// Decodes PNG bytes to 8-bit RGBA. Every allocation the decoder makes in this call goes to
// `allocator`, on this thread only; other threads decode under their own at the same time.
// Throws std::bad_alloc when memory for the result runs out.
DecodedPicture decodePictureRgba(const unsigned char* data, std::size_t size, DecodeAllocator& allocator);

}  // namespace korvel::platform

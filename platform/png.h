// PNG pictures decoded into 8-bit RGBA pixels, for images of a size known beforehand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvel::platform {

// True when the bytes begin with the eight bytes every PNG file begins with.
bool startsWithPngSignature(std::string_view bytes) noexcept;

// The pixels row by row from the top, 4 bytes each (red, green, blue, alpha), or an empty
// vector when the bytes are no PNG or the picture is not exactly width by height. The size
// is read from the header before any pixel memory is taken, and no buffer may grow beyond
// what a picture of that size needs, whatever lengths the file claims.
std::vector<unsigned char> decodePngRgba(const unsigned char* data, std::size_t size, std::uint32_t width,
                                         std::uint32_t height) noexcept;

}  // namespace korvel::platform

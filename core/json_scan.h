// Finds the bytes a JSON string cannot hold as they stand: quotes, backslashes and controls.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace korvel {

// Number of bytes from `text` before the first double quote, backslash or byte below 0x20.
inline std::size_t plainStringRun(const char* text, std::size_t size) {
    static_assert(std::endian::native == std::endian::little, "The first byte of a word must be its lowest.");
    using Bytes = unsigned char __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; size - i >= 16; i += 16) {
        Bytes block;
        std::memcpy(&block, text + i, 16);
        // Each lane is all ones where its byte needs an escape.
        auto lanes = (block == '"') | (block == '\\') | (block < 0x20);
        std::uint64_t halves[2];
        std::memcpy(halves, &lanes, 16);
        if (halves[0] != 0) return i + static_cast<std::size_t>(std::countr_zero(halves[0])) / 8;
        if (halves[1] != 0) return i + 8 + static_cast<std::size_t>(std::countr_zero(halves[1])) / 8;
    }
    for (; i < size; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\' || c < 0x20) return i;
    }
    return size;
}

}  // namespace korvel

/*
 * Checks, decodes and encodes UTF-8. utf8SequenceLength holds the rules for a well-formed
 * sequence, and both isValidUtf8 and decodeUtf8 rely on it, so they accept exactly the same bytes.
 */
#include "platform/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace korvel::platform {

std::size_t utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    std::size_t continuation;
    // Allowed range of the second byte, narrowed below for four lead bytes.
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuation = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuation = 2;
        // After 0xE0 a lower second byte would encode a value below 0x800, which fits in two
        // bytes; after 0xED a higher one would encode a surrogate, 0xD800 to 0xDFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuation = 3;
        // The same for 0xF0 and values below 0x10000; after 0xF4 a higher second byte would go
        // past 0x10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The sequence is cut off by the end of the input; this must be tested before p[1] is read.
    if (bytes.size() <= continuation) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 2; i <= continuation; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    }
    return continuation + 1;
}

bool isValidUtf8(std::string_view bytes) {
    static_assert(std::endian::native == std::endian::little, "The first byte of a word must be its lowest.");
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        // ASCII dominates real documents: skip it sixteen bytes at a time, up to the first byte
        // with its high bit set (the lowest byte of a word comes first).
        while (end - p >= 16) {
            std::uint64_t words[2];
            std::memcpy(words, p, 16);
            std::uint64_t first = words[0] & 0x8080808080808080ull;
            std::uint64_t second = words[1] & 0x8080808080808080ull;
            if (first != 0) {
                // With the first non-ASCII byte at index 5, its high bit is bit 47 of the word,
                // and 47 / 8 gives 5.
                p += std::countr_zero(first) / 8;
                break;
            }
            if (second != 0) {
                p += 8 + std::countr_zero(second) / 8;
                break;
            }
            p += 16;
        }
        if (p == end) break;
        // Checks a single sequence, then the outer loop tries the fast skip again; the last bytes,
        // fewer than sixteen, all pass through here.
        const std::size_t length = utf8SequenceLength(std::string_view(p, static_cast<std::size_t>(end - p)));
        if (length == 0) return false;
        p += length;
    }
    return true;
}

Utf8Character decodeUtf8(std::string_view bytes) noexcept {
    const std::size_t length = utf8SequenceLength(bytes);
    if (length == 0) return {};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    // The mask drops the length marker from the lead byte. For E2 82 AC the length is 3 and the
    // mask 0x0F, leaving 2; adding six bits per byte gives 0x82, then 0x20AC.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) value = value << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    return {value, length};
}

// Picks the shortest form, as utf8SequenceLength demands: 0x20AC becomes E2 82 AC. The value is
// not checked, so it must be at most 0x10FFFF and no surrogate for the result to be valid.
void appendUtf8(std::string& text, char32_t character) {
    if (character < 0x80) {
        text.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (character >> 6)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (character >> 12)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (character >> 18)));
        text.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

}  // namespace korvel::platform

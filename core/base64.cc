/*
 * Decodes Base64 through a 256-entry table built at compile time that maps a byte to its six-bit
 * value or to a refusal mark. The text is taken in groups of four characters, each gathered into
 * 24 bits and split into up to three bytes. The first bad character ends the decoding with no
 * result, so a caller never gets partial output.
 */
#include "core/base64.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvel {
namespace {

constexpr std::uint8_t kNotInAlphabet = 0xff;

// Filling with the mark first means that "=" and white space are refused by the same lookup that
// decodes letters.
constexpr std::array<std::uint8_t, 256> makeSextets() {
    std::array<std::uint8_t, 256> sextets{};
    sextets.fill(kNotInAlphabet);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        sextets[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return sextets;
}

constexpr std::array<std::uint8_t, 256> kSextets = makeSextets();

}  // namespace

std::optional<std::string> decodeBase64Strict(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    // Only the last group may end in "=" or "==".
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        // Reading the second last character is within bounds, since a non-empty text has at least
        // four here.
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t group = 0; group < text.size(); group += 4) {
        const bool last = group + 4 == text.size();
        // An "=" in an earlier group is still looked up in the table and so refused.
        const std::size_t characters = last ? 4 - padding : 4;
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            std::uint8_t sextet = 0;
            if (i < characters) {
                sextet = kSextets[static_cast<unsigned char>(text[group + i])];
                if (sextet == kNotInAlphabet) {
                    return std::nullopt;
                }
            }
            // Padding positions shift in zeros, so the byte positions are the same for a short
            // group.
            bits = bits << 6 | sextet;
        }
        // "TWE=" has three characters, so it gives two bytes: 19, 22, 4 and 0 join to 24 bits
        // whose top 16 are "Ma".
        const std::size_t produced = characters - 1;
        for (std::size_t i = 0; i < produced; ++i) {
            bytes.push_back(static_cast<char>(bits >> (16 - 8 * i) & 0xff));
        }
    }
    return bytes;
}

}  // namespace korvel

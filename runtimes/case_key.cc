/*
 * Decodes UTF-8 by hand and upper-cases one code point at a time, so the key holds exactly one
 * element for each decoded character.
 */
#include "runtimes/case_key.h"

#include "platform/text_case.h"

namespace hub {

std::u32string caseKey(std::string_view utf8) {
    std::u32string key;
    key.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // For C3 A9 the lead byte keeps 0x03 and the loop yields 0xE9.
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            character = (character << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        key.push_back(korvel::platform::upperCase(character));
        i += length;
    }
    return key;
}

}  // namespace hub

/*
 * Maps case one character at a time through a fixed UTF-8 locale object, so setlocale calls
 * elsewhere do not change the result. The string version decodes, maps and encodes again.
 */
#include "platform/text_case.h"

#include <locale.h>
#include <wctype.h>

#include "platform/utf8.h"

namespace korvel::platform {

namespace {

// C.UTF-8 is built into the C library, so it is always there; without it only ASCII maps.
locale_t utf8Locale() noexcept {
    // Created once, on first use, and kept for the life of the process; a failed attempt is not
    // repeated.
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return utf8;
}

char32_t lowerCase(char32_t character) noexcept {
    const locale_t utf8 = utf8Locale();
    if (utf8 == static_cast<locale_t>(0)) {
        return character >= U'A' && character <= U'Z' ? character + (U'a' - U'A') : character;
    }
    return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(character), utf8));
}

}  // namespace

char32_t upperCase(char32_t character) noexcept {
    const locale_t utf8 = utf8Locale();
    if (utf8 == static_cast<locale_t>(0)) {
        return character >= U'a' && character <= U'z' ? character - (U'a' - U'A') : character;
    }
    return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(character), utf8));
}

std::string lowerCase(std::string_view utf8) {
    std::string lower;
    // Only a first guess: U+023A takes two bytes and its lower case U+2C65 three, so the result
    // can outgrow the input.
    lower.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Character character = decodeUtf8(utf8);
        // Length 0 marks an invalid sequence: one byte is copied and decoding tries again at the
        // next.
        if (character.length == 0) {
            lower.push_back(utf8.front());
            utf8.remove_prefix(1);
            continue;
        }
        appendUtf8(lower, lowerCase(character.value));
        utf8.remove_prefix(character.length);
    }
    return lower;
}

}  // namespace korvel::platform

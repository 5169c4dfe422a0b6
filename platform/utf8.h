// Strict UTF-8, one sequence at a time: the test shared by platform's text and by the library's
// JSON reader, path conversion and file checks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel::platform {

// No overlong forms, no UTF-16 surrogates, nothing above U+10FFFF; the empty text is valid.
bool isValidUtf8(std::string_view bytes);

// Length of the valid UTF-8 sequence the bytes begin with; 0 when they begin with none or are
// empty.
std::size_t utf8SequenceLength(std::string_view bytes);

struct Utf8Character {
    char32_t value = 0;
    std::size_t length = 0;  // 0: the bytes begin with no valid sequence
};

// The character the bytes begin with.
Utf8Character decodeUtf8(std::string_view bytes) noexcept;

// Appends a Unicode scalar value (not a surrogate, at most U+10FFFF) in UTF-8.
void appendUtf8(std::string& text, char32_t character);

}  // namespace korvel::platform

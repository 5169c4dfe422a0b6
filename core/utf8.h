// The strict UTF-8 test shared by the JSON reader, path conversion and file checks.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvel {

// No overlong forms, no UTF-16 surrogates, nothing above U+10FFFF; the empty text is valid.
bool isValidUtf8(std::string_view bytes);

// Length of the valid UTF-8 sequence the bytes begin with; 0 when they begin with none or are
// empty.
std::size_t utf8SequenceLength(std::string_view bytes);

// Length in UTF-16 code units of valid UTF-8 text: limits inherited from UTF-16 APIs count these.
std::size_t utf16Length(std::string_view utf8);

}  // namespace korvel

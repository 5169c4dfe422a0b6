// The strict UTF-8 test shared by the JSON reader, path conversion and file checks.
#pragma once

#include <string_view>

namespace korvel {

// No overlong forms, no UTF-16 surrogates, nothing above U+10FFFF; the empty text is valid.
bool isValidUtf8(std::string_view bytes);

}  // namespace korvel

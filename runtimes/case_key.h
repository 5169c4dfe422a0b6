// Keys under which two names are equal when they differ only in letter case, as the ordinal
// comparison of case-insensitive file systems sees them.
#pragma once

#include <string>
#include <string_view>

namespace hub {

// The upper-case form of each character of valid UTF-8 text.
std::u32string caseKey(std::string_view utf8);

}  // namespace hub

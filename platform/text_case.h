// Simple (one character to one) case mappings of Unicode from the C library's own UTF-8 tables,
// never the user's locale: for names that compare ignoring case the way case-insensitive file
// systems compare them, and for matching text as typed.
#pragma once

#include <string>
#include <string_view>

namespace korvel::platform {

char32_t upperCase(char32_t character) noexcept;

// The text with every character mapped to lower case; bytes that are not valid UTF-8 are kept
// as they are.
std::string lowerCase(std::string_view utf8);

}  // namespace korvel::platform

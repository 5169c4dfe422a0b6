// Simple upper-case mapping of Unicode characters from the C library's tables, for names that
// compare ignoring case the way case-insensitive file systems compare them.
#pragma once

namespace korvel::platform {

char32_t upperCase(char32_t character) noexcept;

}  // namespace korvel::platform

// Cloud project ids: lower-case UUID text.
#pragma once

#include <string_view>

namespace korvel::cloud {

// Exactly 36 characters: hyphens at positions 8, 13, 18 and 23, lower-case hex digits elsewhere.
bool isUuid(std::string_view text) noexcept;

}  // namespace korvel::cloud

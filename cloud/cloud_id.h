// Cloud project ids: lower-case UUID text.
#pragma once

#include <string>
#include <string_view>

namespace korvel::cloud {

// Exactly 36 characters: hyphens at positions 8, 13, 18 and 23, lower-case hex digits elsewhere.
bool isUuid(std::string_view text) noexcept;

// "/api/v1/projects/" + id + "/" + rest, once the id is a Cloud id; else throws
// std::invalid_argument "Expected a cloud project UUID".
std::string projectPath(std::string_view id, std::string_view rest);

}  // namespace korvel::cloud

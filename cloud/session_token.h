// The one rule every Korvel Cloud session token meets, wherever it comes from.
#pragma once

#include <string_view>

namespace korvel::cloud {

// 1 to 2,560 bytes, each from "A-Za-z0-9-._~+/=".
bool isSessionToken(std::string_view token) noexcept;

}  // namespace korvel::cloud

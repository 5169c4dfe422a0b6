// The checks a Korvel Cloud request passes before anything is sent: method, API path, query,
// token and body size.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel::cloud {

// Throws runtime_error with the message of the first rule broken.
void checkRequest(std::string_view method, std::string_view path, std::string_view token, std::uint64_t bodyLength,
                  bool raw);

}  // namespace korvel::cloud

// Strict Base64 (RFC 4648, standard alphabet) for text that comes from a server.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel {

// The decoded bytes, or nothing when the text is not whole groups of four characters of the
// alphabet with "=" padding only at its end; white space and line breaks are refused too.
std::optional<std::string> decodeBase64Strict(std::string_view text);

}  // namespace korvel

// ASCII letter case, for names and keys that compare ignoring the case of ASCII letters only.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// A-Z become a-z; every other byte stays.
std::string asciiLower(std::string_view text);

}  // namespace korvel

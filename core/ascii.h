// ASCII letter case, for names and keys that compare ignoring the case of ASCII letters only.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// A-Z become a-z; every other byte stays.
std::string asciiLower(std::string_view text);

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept;

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) noexcept;

}  // namespace korvel

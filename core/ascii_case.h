// Comparing names the way the hub classifies them: ASCII letters of either case are equal.
#pragma once

#include <string_view>

namespace korvel {

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept;

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) noexcept;

}  // namespace korvel

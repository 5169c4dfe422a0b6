// The environment of the running program as a whole, for children that get an edited copy.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvel::platform {

// Every "NAME=value" entry in the order the program holds them; none when it holds no
// environment at all.
std::optional<std::vector<std::string>> environmentEntries();

}  // namespace korvel::platform

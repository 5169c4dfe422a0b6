// Holds a tool call's arguments against the tool's input schema and the stricter rules per
// argument name, before any of them becomes a path, name, version or editor argument.
#pragma once

#include "core/json.h"

namespace hub::mcp {

// Returns when the arguments object is acceptable for the tool definition; otherwise throws
// std::invalid_argument naming the first problem found. Changes nothing.
void validateHubArguments(const korvel::Json& definition, const korvel::Json& arguments);

}  // namespace hub::mcp

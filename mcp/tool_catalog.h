// The fixed catalog of the hub, Cloud and workspace tools that KorvelMcp offers an agent: each
// tool's name, description, input schema and behaviour hints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace hub::mcp {

// One tool definition. The access class (0 to 6) sets the hints: read-only below 2,
// destructive for 4 and 6, open-world for 1, 3, 5 and 6.
korvel::Json toolDefinition(std::string_view name, std::string_view description, int accessClass,
                            korvel::Json properties, const std::vector<std::string>& required);

// The eighteen hub and Cloud tools in catalog order, built afresh.
korvel::Json buildHubTools();

// The same catalog, built once for the life of the process.
const korvel::Json& hubTools();

// The three workspace_ tools, built once.
const korvel::Json& workspaceTools();

// Whether a hub or Cloud tool has exactly that name; workspace_ tools are not hub tools.
bool isHubTool(std::string_view name);

}  // namespace hub::mcp

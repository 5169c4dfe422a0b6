// Appends tool definitions to a tool list as a read-only or guest session may see them.
#pragma once

#include "core/json.h"

namespace hub::mcp {

class ToolFilter {
public:
    ToolFilter(bool readOnly, bool guest) : readOnly_(readOnly), guest_(guest) {}

    // Appends a copy of each definition that passes, in order: read-only sessions keep only
    // tools hinted read-only; guests lose the scenario, import and save tools and every Cloud
    // and story tool.
    void add(const korvel::Json& definitions, korvel::Json::Array& out) const;

private:
    bool readOnly_;
    bool guest_;
};

}  // namespace hub::mcp

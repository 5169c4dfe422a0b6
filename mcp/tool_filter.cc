/*
 * Applies two independent tests to each definition, first the read-only hint and then the guest
 * name list, and copies out those that pass both.
 */
#include "mcp/tool_filter.h"

#include <string>

namespace hub::mcp {

using korvel::Json;

namespace {

bool hiddenFromGuests(const std::string& name) {
    return name == "scenario" || name == "asset_import" || name == "scene_save" || name.starts_with("cloud_") ||
           name.starts_with("story_");
}

}  // namespace

void ToolFilter::add(const Json& definitions, Json::Array& out) const {
    for (const Json& definition : definitions.asArray()) {
        // A definition without the hint counts as one that writes, so it is dropped.
        if (readOnly_ && !definition.at("annotations").getBool("readOnlyHint", false)) continue;
        const std::string& name = definition.at("name").asString();
        if (guest_ && hiddenFromGuests(name)) continue;
        out.push_back(definition);
    }
}

}  // namespace hub::mcp

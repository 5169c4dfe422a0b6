/*
 * Checks the tool catalogs and the filter that decides which of their entries a session sees.
 * sessionList() puts a list together from the hub and workspace catalogs through ToolFilter, and
 * its text must equal the stored list byte for byte. The other tests take the parts one at a time:
 * the lifetime of the catalogs, the hints set by an access class, the matching of hub tool names,
 * and the filter's guest and read-only rules on small made-up lists.
 */
#include "mcp/tool_catalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "mcp/tool_filter.h"

namespace hub::mcp {
namespace {

using korvel::Json;

// The expected lists keep one tool a line; the compact form has no line feeds.
std::string expectedList(const std::string& file) {
    // Binary mode keeps the bytes as stored, and line feeds are all that is removed. Any other
    // space or indentation in the file would break the comparison.
    std::ifstream in(std::string(KORVEL_TEST_DATA_DIR) + "/mcp/" + file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::erase(text, '\n');
    return text;
}

// The hub part of a session's tool list: none for a guest, else the hub and workspace
// catalogs as the session's filter lets them through.
Json sessionList(bool readOnly, bool guest) {
    // The filter appends to the list, so hub tools come before workspace tools, and the stored
    // files depend on that order.
    Json::Array list;
    if (!guest) {
        const ToolFilter filter(readOnly, guest);
        filter.add(hubTools(), list);
        filter.add(workspaceTools(), list);
    }
    return Json(std::move(list));
}

TEST(ToolCatalog, SessionListsAreTheCatalogByteForByte) {
    struct Case {
        const char* file;
        bool readOnly;
        bool guest;
    };
    // A guest gets an empty list with or without readOnly, which is why both guest rows share one
    // file.
    for (const Case& c : {Case{"tools_normal.json", false, false}, Case{"tools_read_only.json", true, false},
                          Case{"tools_guest.json", false, true}, Case{"tools_guest.json", true, true}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(sessionList(c.readOnly, c.guest).dump(), expectedList(c.file));
    }
}

TEST(ToolCatalog, KeptForTheProcessAndEqualToAFreshBuild) {
    // Equal addresses show that the catalog is not rebuilt on each call, so references into it can
    // be kept. buildHubTools() makes a new one with equal content.
    EXPECT_EQ(&hubTools(), &hubTools());
    EXPECT_EQ(&workspaceTools(), &workspaceTools());
    EXPECT_EQ(hubTools(), buildHubTools());
    // Adding or removing a hub tool means changing this count and the stored lists.
    EXPECT_EQ(hubTools().asArray().size(), 18u);
}

TEST(ToolCatalog, AccessClassesSetTheHints) {
    struct Case {
        int accessClass;
        bool readOnly;
        bool destructive;
        bool openWorld;
    };
    // Classes 0 and 1 are the read-only ones, and class 1 also reaches the open world. Classes 4
    // and 6 are destructive. Classes 3 and 5 give the same three hints, so the annotations cannot
    // tell them apart.
    for (const Case& c : {Case{0, true, false, false}, Case{1, true, false, true}, Case{2, false, false, false},
                          Case{3, false, false, true}, Case{4, false, true, false}, Case{5, false, false, true},
                          Case{6, false, true, true}}) {
        SCOPED_TRACE(c.accessClass);
        const Json tool = toolDefinition("t", "d", c.accessClass, Json::Object{}, {"b", "a"});
        EXPECT_EQ(
            tool.at("annotations"),
            (Json{{"destructiveHint", c.destructive}, {"openWorldHint", c.openWorld}, {"readOnlyHint", c.readOnly}}));
        // The required names keep the order given, b before a, and are not sorted.
        EXPECT_EQ(tool.at("inputSchema").at("required"), (Json(Json::Array{"b", "a"})));
    }
}

// The cloud tools count as hub tools, the workspace ones do not. A capital, a trailing space or a
// missing last letter is enough for no match.
TEST(ToolCatalog, HubToolNamesAreMatchedByteForByte) {
    struct Case {
        const char* name;
        bool hub;
    };
    for (const Case& c : {Case{"hub_projects", true}, Case{"cloud_pull", true}, Case{"hub_install", true},
                          Case{"workspace_connect", false}, Case{"Hub_projects", false}, Case{"hub_projects ", false},
                          Case{"", false}, Case{"hub_project", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isHubTool(c.name), c.hub);
    }
}

// "Scenario" and "xcloud_" stay, so case matters and cloud_ counts just at the start of a name.
// hub_open stays too: the filter does not hide hub tools from guests, sessionList() does that by
// not adding them.
TEST(ToolFilter, GuestsLoseScenarioImportSaveCloudAndStoryTools) {
    Json tools = Json::Array{};
    for (const char* name : {"scenario", "asset_import", "scene_save", "cloud_x", "story_y", "scene_read", "Scenario",
                             "xcloud_", "hub_open"}) {
        tools.push(toolDefinition(name, "d", 2, Json::Object{}, {}));
    }
    Json::Array kept;
    ToolFilter(false, true).add(tools, kept);
    Json::Array names;
    for (const Json& tool : kept) names.push_back(tool.at("name"));
    EXPECT_EQ(Json(names), (Json(Json::Array{"scene_read", "Scenario", "xcloud_", "hub_open"})));
}

// Tool a has class 1 and so a true readOnlyHint. Tool b has annotations without the hint and c has
// class 5, where the hint is false, so both are dropped.
TEST(ToolFilter, ReadOnlySessionsNeedTheHintAndTheAnnotations) {
    Json tools = Json::Array{};
    tools.push(toolDefinition("a", "d", 1, Json::Object{}, {}));
    tools.push(Json{{"annotations", Json::Object{}}, {"name", "b"}});
    tools.push(toolDefinition("c", "d", 5, Json::Object{}, {}));
    Json::Array kept;
    ToolFilter(true, false).add(tools, kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].at("name").asString(), "a");

    // Without any annotations the tool is an error for a read-only filter, whereas the empty
    // annotations of b above merely drop it.
    Json bare = Json::Array{};
    bare.push(Json{{"name", "d"}});
    EXPECT_THROW(ToolFilter(true, false).add(bare, kept), std::exception);
}

}  // namespace
}  // namespace hub::mcp

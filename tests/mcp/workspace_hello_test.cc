/*
 * Pins down how a backend's hello message becomes a tool catalog, how a backend's command line is
 * assembled, and how an install record becomes a hub::Runtime. Two small builders supply valid
 * inputs, and the refusal cases spoil one part of such an input at a time, so a failure points at
 * one rule. Refusals come in two sorts: a broken rule has its own exception type, while a member
 * that cannot be read surfaces as the JSON reader's plain error.
 */
#include "mcp/workspace_hello.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "mcp/backend_error.h"

namespace korvel::testing {
namespace {

// Builds an entry that passes validation as it stands. The name, inputSchema and annotations
// members are each required, as the missing-parts test shows by erasing them one at a time.
Json tool(const std::string& name) {
    return Json{{"annotations", {{"readOnlyHint", true}}},
                {"description", "Reads."},
                {"inputSchema", {{"type", "object"}}},
                {"name", name}};
}

// Sets just the folder and the version: validateCatalog compares the version with the hello's, and
// backendCommand builds its paths from the folder.
hub::Runtime engine(const std::string& version) {
    hub::Runtime runtime;
    runtime.bin = "/opt/engine";
    runtime.version = version;
    return runtime;
}

TEST(ValidateCatalogTest, GoodHelloGivesItsToolsUnchanged) {
    const Json tools = Json::Array{tool("scene_read"), tool("project_info")};
    // Comparing the result with the whole input array means that a dropped, rewritten or reordered
    // entry fails here.
    EXPECT_EQ(hub::mcp::validateCatalog(engine("1.2.4"), Json{{"protocol", 1}, {"tools", tools}, {"version", "1.2.4"}}),
              tools);
}

TEST(ValidateCatalogTest, BadHellosRaiseTheirKind) {
    struct Case {
        const char* name;
        Json hello;
        const char* message;
        Json data;
    };
    // Protocol and version are right here, so a refusal can come from the tool list alone.
    auto withTools = [](Json tools) {
        return Json{{"protocol", 1}, {"tools", std::move(tools)}, {"version", "1.2.4"}};
    };
    // The member stays present but gets the wrong type. That is a catalog error, whereas leaving
    // the member out gives the reader's own error.
    Json annotationsArray = tool("scene_read");
    annotationsArray.at("annotations") = Json::Array{};
    Json schemaString = tool("scene_read");
    schemaString.at("inputSchema") = Json("object");
    const char* catalog = "Invalid workspace tool catalog.";
    const Json catalogKind{{"kind", "catalog"}};
    // A mismatch carries both versions: a hello of 1.2.3 against an engine of 1.2.4 gives actual
    // 1.2.3 and requested 1.2.4. A hello without a version is also a mismatch, not a
    // missing-property error. The names hub_anything and workspace_extra show that the prefix
    // itself is reserved, whether or not a hub tool has that name.
    const Case cases[] = {
        {"protocol 2", Json{{"protocol", 2}, {"tools", Json::Array{}}, {"version", "1.2.4"}},
         "This workspace requires a different Hub protocol.", Json{{"kind", "protocol"}}},
        {"no protocol", Json{{"tools", Json::Array{}}, {"version", "1.2.4"}},
         "This workspace requires a different Hub protocol.", Json{{"kind", "protocol"}}},
        {"older version", Json{{"protocol", 1}, {"tools", Json::Array{}}, {"version", "1.2.3"}},
         "The workspace version does not match the installed engine.",
         Json{{"actual", "1.2.3"}, {"kind", "version_mismatch"}, {"requested", "1.2.4"}}},
        {"no version", Json{{"protocol", 1}, {"tools", Json::Array{}}},
         "The workspace version does not match the installed engine.",
         Json{{"actual", ""}, {"kind", "version_mismatch"}, {"requested", "1.2.4"}}},
        {"repeated name", withTools(Json::Array{tool("scene_read"), tool("scene_read")}), catalog, catalogKind},
        {"hub tool", withTools(Json::Array{tool("hub_projects")}), catalog, catalogKind},
        {"hub_ prefix", withTools(Json::Array{tool("hub_anything")}), catalog, catalogKind},
        {"cloud tool", withTools(Json::Array{tool("cloud_pull")}), catalog, catalogKind},
        {"workspace_ prefix", withTools(Json::Array{tool("workspace_extra")}), catalog, catalogKind},
        {"empty name", withTools(Json::Array{tool("")}), catalog, catalogKind},
        {"annotations array", withTools(Json::Array{annotationsArray}), catalog, catalogKind},
        {"schema string", withTools(Json::Array{schemaString}), catalog, catalogKind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand because EXPECT_THROW would check the type but not the message and data
        // that callers receive.
        try {
            hub::mcp::validateCatalog(engine("1.2.4"), c.hello);
            ADD_FAILURE() << "accepted";
        } catch (const hub::mcp::BackendError& error) {
            EXPECT_STREQ(error.what(), c.message);
            EXPECT_EQ(error.data(), c.data);
        }
    }
}

TEST(ValidateCatalogTest, MissingPartsFailWithTheReadersMessage) {
    struct Case {
        const char* drop;
        const char* message;
    };
    const Case cases[] = {{"name", "Missing JSON property 'name'"},
                          {"inputSchema", "Missing JSON property 'inputSchema'"},
                          {"annotations", "Missing JSON property 'annotations'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drop);
        Json incomplete = tool("scene_read");
        // Starts from a valid entry and removes one member, so the message must name exactly that
        // member.
        incomplete.asObject().erase(c.drop);
        try {
            hub::mcp::validateCatalog(engine("1.2.4"),
                                      Json{{"protocol", 1}, {"tools", Json::Array{incomplete}}, {"version", "1.2.4"}});
            ADD_FAILURE() << "accepted";
        } catch (const hub::mcp::BackendError&) {
            // This handler stands before the std::runtime_error one, so a backend error cannot
            // pass for the reader's error.
            ADD_FAILURE() << "raised a backend error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // The tool list itself is missing here, and that must throw as well.
    EXPECT_THROW(hub::mcp::validateCatalog(engine("1.2.4"), Json{{"protocol", 1}, {"version", "1.2.4"}}),
                 std::runtime_error);
}

TEST(BackendCommandTest, ArgumentsFollowTheRun) {
    struct Case {
        bool catalog, readOnly, guest;
        std::vector<std::string> args;
    };
    // A catalog run gets --catalog in place of --stdio. For a session the order is fixed: readOnly
    // and guest together give --stdio, --read-only, --guest, and the vectors are compared in
    // order.
    const Case cases[] = {
        {true, false, false, {"--catalog"}},
        {false, false, false, {"--stdio"}},
        {false, true, false, {"--stdio", "--read-only"}},
        {false, false, true, {"--stdio", "--guest"}},
        {false, true, true, {"--stdio", "--read-only", "--guest"}},
    };
    for (const Case& c : cases) {
        const LaunchCommand command = hub::mcp::backendCommand(engine("1.2.4"), c.catalog, c.readOnly, c.guest);
        EXPECT_EQ(command.exe, "/opt/engine/KorvelWorkspace");
        EXPECT_EQ(command.cwd, "/opt/engine");
        EXPECT_EQ(command.args, c.args);
    }
}

TEST(ParseRuntimeTest, InstallViewGivesTheEngine) {
    // A pre-release suffix such as -rc.1 is accepted, while the refusal test below shows that a
    // +build suffix is not.
    const hub::Runtime runtime = hub::mcp::parseRuntime(Json{{"bin", "/opt/engine"},
                                                             {"bundled", true},
                                                             {"channel", "beta"},
                                                             {"default", true},
                                                             {"managed", false},
                                                             {"ready", true},
                                                             {"version", "2.0.0-rc.1"}});
    EXPECT_EQ(runtime.bin, "/opt/engine");
    EXPECT_EQ(runtime.version, "2.0.0-rc.1");
    EXPECT_EQ(runtime.channel, "beta");
    EXPECT_TRUE(runtime.bundled);
    EXPECT_FALSE(runtime.managed);
    EXPECT_TRUE(runtime.ready);
    // The record says default is true, yet the flag stays false: parsing does not take it over.
    EXPECT_FALSE(runtime.isDefault);
    EXPECT_FALSE(runtime.projectCover);
}

TEST(ParseRuntimeTest, UnusableEnginesAreRefused) {
    struct Case {
        const char* member;
        Json value;
        const char* message;
    };
    // The bin values refused are a relative path, one that starts with two slashes, and an empty
    // one. The versions refused have too few numbers, a leading zero or a build suffix. The last
    // two cases have a member of the wrong type, so they keep the reader's message.
    const Case cases[] = {
        {"ready", Json(false), "Invalid pinned workspace engine"},
        {"bin", Json("engine"), "Invalid pinned workspace engine"},
        {"bin", Json("//server/engine"), "Invalid pinned workspace engine"},
        {"bin", Json(""), "Invalid pinned workspace engine"},
        {"version", Json("1.2"), "Invalid pinned workspace engine"},
        {"version", Json("01.2.3"), "Invalid pinned workspace engine"},
        {"version", Json("1.2.3+build"), "Invalid pinned workspace engine"},
        {"ready", Json(1), "Expected boolean"},
        {"channel", Json(), "Expected string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Json install{{"bin", "/opt/engine"}, {"bundled", false}, {"channel", "stable"},
                     {"managed", true},      {"ready", true},    {"version", "1.2.3"}};
        // Overwrites one member of an otherwise usable record, so nothing else can cause the
        // refusal.
        install.at(c.member) = c.value;
        try {
            hub::mcp::parseRuntime(install);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), c.message);
            // Ties the type to the message: std::invalid_argument goes with a readable but
            // unusable engine, and a wrongly typed member must raise something else.
            EXPECT_EQ(dynamic_cast<const std::invalid_argument*>(&error) != nullptr,
                      std::string(c.message) == "Invalid pinned workspace engine");
        }
    }
    // std::invalid_argument is not a std::runtime_error, so this also proves that absent members
    // are not reported as an unusable engine.
    EXPECT_THROW(hub::mcp::parseRuntime(Json{{"bin", "/opt/engine"}}), std::runtime_error);
}

}  // namespace
}  // namespace korvel::testing

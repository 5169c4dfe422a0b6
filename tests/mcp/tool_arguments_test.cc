/*
 * Pins down which argument objects the hub, cloud and workspace tools accept and the exact message
 * of each refusal tested. Most cases pass through refusal(), which looks up the tool's declaration
 * with definition(), parses the argument text and runs validateHubArguments on both. A pass comes
 * back as empty text, so accepted and refused cases can share one table in expectAll(). Since one
 * object can be wrong in several ways, the expected message also fixes the order of the checks:
 * required arguments, then the id and name pair, then the members by key.
 */
#include "mcp/tool_arguments.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "mcp/tool_catalog.h"

namespace hub::mcp {
namespace {

using korvel::Json;

// Searches the hub catalog, then the workspace catalog. The result refers into the catalog itself,
// so it relies on the catalogs staying alive.
const Json& definition(const std::string& name) {
    for (const Json* catalog : {&hubTools(), &workspaceTools()}) {
        for (const Json& tool : catalog->asArray()) {
            if (tool.at("name").asString() == name) return tool;
        }
    }
    // A plain logic_error is the base of invalid_argument, so the handler in refusal() does not
    // catch it. A misspelt tool name therefore fails the test instead of passing for a refusal.
    throw std::logic_error("no tool " + name);
}

// The refusal's message, or the empty text when the arguments pass.
std::string refusal(const std::string& tool, const std::string& arguments) {
    try {
        validateHubArguments(definition(tool), Json::parse(arguments));
        return {};
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
}

struct Case {
    const char* tool;
    const char* arguments;
    const char* message;  // empty: accepted
};

// The trace names the tool and its arguments, and EXPECT_EQ lets the loop go on, so one run shows
// every failing row.
void expectAll(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        EXPECT_EQ(refusal(c.tool, c.arguments), c.message);
    }
}

// A well-formed lowercase UUID. Cases that are to fail for another reason use it, so that the id
// is not what gets refused.
constexpr const char* kId = "0e9f1a52-7c3b-4d2e-9a61-5b8c4d3e2f10";

// Missing arguments are reported in the order project, version, expected, while values are checked
// in key order. With project 7, version "x" and expected "", the key expected comes first and may
// be empty, then project fails, and the bad version is never reported. In cloud_connect the id "x"
// is malformed too, but giving id and name together is refused before either is looked at. A null
// favorite counts as present and fails by its type.
TEST(ToolArguments, RequiredThenPairThenMembersInKeyOrder) {
    expectAll({
        {"hub_pin", "{}", "Missing required argument: project"},
        {"hub_pin", R"({"project":"Game"})", "Missing required argument: version"},
        {"hub_pin", R"({"project":"Game","version":"1.0.0"})", "Missing required argument: expected"},
        {"hub_clone", R"({"destination":"/tmp/new"})", "Missing required argument: source"},
        {"hub_favorite", R"({"project":"Game","favorite":null})", "Expected a boolean for favorite"},
        {"hub_projects", R"({"extra":1})", "Unexpected Hub argument"},
        // The undeclared key sorts before the bad version, so it is the one reported.
        {"hub_resolve", R"({"project":"Game","aaa":1,"version":"x"})", "Unexpected Hub argument"},
        {"hub_resolve", R"({"project":"Game","zzz":1,"version":"x"})", "Expected an exact Korvel version for version"},
        {"hub_pin", R"({"project":7,"version":"x","expected":""})", "Expected a string for project"},
        {"cloud_connect", R"({"project":"Game","id":"x","name":"New"})", "Omit id when choosing a new project name"},
        {"cloud_connect", R"({"id":"x","name":"New"})", "Missing required argument: project"},
        {"workspace_status", R"({"project":"Game"})", "Unexpected Hub argument"},
        {"hub_projects", "{}", ""},
    });
}

TEST(ToolArguments, VersionsAndExpectedPins) {
    expectAll({
        {"hub_pin", R"({"project":"Game","version":"1.0.0","expected":""})", ""},
        {"hub_pin", R"({"project":"Game","version":"1.0.0","expected":"0.9.1-beta.2"})", ""},
        {"hub_pin", R"({"project":"Game","version":"1.0.0","expected":"1.0"})",
         "Expected an exact Korvel version for expected"},
        {"hub_pin", R"({"project":"Game","version":"","expected":""})", "Expected an exact Korvel version for version"},
        {"hub_pin", R"({"project":"Game","version":"01.0.0","expected":""})",
         "Expected an exact Korvel version for version"},
        {"hub_install", R"({"version":"1.0.0+build"})", "Expected an exact Korvel version for version"},
        {"hub_install", R"({"version":1})", "Expected a string for version"},
        {"hub_install", R"({"version":"2.3.4"})", ""},
    });
}

TEST(ToolArguments, RevisionsAreIntegersInTheirRange) {
    // The object is left open here. Each loop adds the raw revision and the closing brace, so the
    // parser sees a number, a string or a boolean just as written.
    const std::string head = std::string(R"({"id":")") + kId + R"(","directory":"/tmp/new","revision":)";
    // 2147483648 is one above the largest signed 32-bit value, which the second loop accepts. 1e3
    // is refused although it equals 1000, so the way a number is written matters too.
    for (const char* revision : {"0", "2147483648", "1.5", "1e3", "-1", "\"1\"", "true"}) {
        SCOPED_TRACE(revision);
        EXPECT_EQ(refusal("cloud_checkout", head + revision + "}"), "Expected a positive 32-bit integer for revision");
    }
    for (const char* revision : {"1", "2147483647"}) {
        SCOPED_TRACE(revision);
        EXPECT_EQ(refusal("cloud_checkout", head + revision + "}"), "");
    }
}

// An id must be lowercase and complete: capitals or a last group one digit short are refused. A
// name may start with a space or a single dash, but not consist of spaces, start with two dashes,
// or hold a control character or a web address.
TEST(ToolArguments, CloudIdsAndNames) {
    const std::string id = kId;
    const std::string name128(128, 'n');
    expectAll({
        {"cloud_members", R"({"id":"0E9F1A52-7C3B-4D2E-9A61-5B8C4D3E2F10"})",
         "Expected a lowercase Cloud project UUID"},
        {"cloud_members", R"({"id":""})", "Expected a lowercase Cloud project UUID"},
        {"cloud_members", R"({"id":"0e9f1a52-7c3b-4d2e-9a61-5b8c4d3e2f1"})", "Expected a lowercase Cloud project UUID"},
        {"cloud_disconnect", R"({"project":"Game","id":"../x"})", "Expected a lowercase Cloud project UUID"},
        {"cloud_connect", R"({"project":"Game","name":"   "})",
         "Expected a single-line project name up to 128 UTF-8 bytes"},
        {"cloud_connect", R"({"project":"Game","name":""})",
         "Expected a single-line project name up to 128 UTF-8 bytes"},
        {"cloud_connect", R"({"project":"Game","name":"a\tb"})",
         "Expected a single-line project name up to 128 UTF-8 bytes"},
        {"cloud_connect", R"({"project":"Game","name":"a\u007fb"})",
         "Expected a single-line project name up to 128 UTF-8 bytes"},
        {"cloud_connect", R"({"project":"Game","name":"see https://x"})",
         "Expected a single-line project name up to 128 UTF-8 bytes"},
        {"cloud_connect", R"({"project":"Game","name":"--origin"})",
         "Expected a single-line project name up to 128 UTF-8 bytes"},
        {"cloud_connect", R"({"project":"Game","name":"-1 Ship"})", ""},
        {"cloud_connect", R"({"project":"Game","name":" Space ship \u00e9"})", ""},
    });
    EXPECT_EQ(refusal("cloud_members", "{\"id\":\"" + id + "\"}"), "");
    EXPECT_EQ(refusal("cloud_connect", R"({"project":"Game","name":")" + name128 + "\"}"), "");
    // 128 bytes passed on the line before, and one more letter makes 129.
    EXPECT_EQ(refusal("cloud_connect", R"({"project":"Game","name":")" + name128 + "n\"}"),
              "Expected a single-line project name up to 128 UTF-8 bytes");
    // Two-byte characters count by their bytes.
    std::string accents;
    // 64 letters of two bytes each make exactly 128 bytes, which passes. With the x put in front
    // below, the name has 65 characters but 129 bytes and is refused.
    for (int i = 0; i < 64; ++i) accents += "\u00e9";
    EXPECT_EQ(refusal("cloud_connect", R"({"project":"Game","name":")" + accents + "\"}"), "");
    EXPECT_EQ(refusal("cloud_connect", R"({"project":"Game","name":"x)" + accents + "\"}"),
              "Expected a single-line project name up to 128 UTF-8 bytes");
}

TEST(ToolArguments, LocalPathRule) {
    constexpr const char* kLocal = "Expected a local project name or path";
    // Besides the empty text and a leading double dash, the refused forms are network paths,
    // leading backslashes, drive letters, other colons, a # and line breaks.
    for (const char* project : {"", "--help", "//server/share/Game", "\\\\server\\share\\Game", "\\Game", "/\\x",
                                "\\/x", "C:Game", "C:/Projects/Game", "/home/me/Game:stream", "https://example.com/g",
                                "file:///home/me/Game", "Game#1", "a\rb", "a\nb"}) {
        SCOPED_TRACE(project);
        EXPECT_EQ(refusal("hub_resolve", Json{{"project", project}}.dump()), kLocal);
    }
    // The length is given because a string built from the literal alone would end at the zero
    // byte, leaving "a", an acceptable name.
    EXPECT_EQ(refusal("hub_resolve", Json{{"project", std::string("a\0b", 3)}}.dump()), kLocal);
    // A single leading dash, spaces, parent folders, the root and letters outside ASCII are all
    // fine. The path need not be absolute here, unlike that of a new directory.
    for (const char* project : {"Game", "-Game", "My Game", "relative/Game", "../Game/Game.korvelproj", "/home/me/Game",
                                "/home/me/Game/Game.korvelproj", "/", "G\u00e9me"}) {
        SCOPED_TRACE(project);
        EXPECT_EQ(refusal("hub_resolve", Json{{"project", project}}.dump()), "");
    }
}

// The local path rule comes before the absolute one. "//host/New" starts with a slash yet gets the
// local path message, and so does the drive path, whereas "./New" is local and fails for being
// relative.
TEST(ToolArguments, NewDirectoriesAreAbsolute) {
    expectAll({
        {"hub_create", R"({"directory":"Projects/New"})", "Use an absolute local path for the new directory"},
        {"hub_create", R"({"directory":"New"})", "Use an absolute local path for the new directory"},
        {"hub_create", R"({"directory":"./New"})", "Use an absolute local path for the new directory"},
        {"hub_create", R"({"directory":"C:\\Projects\\New"})", "Expected a local project name or path"},
        {"hub_create", R"({"directory":"//host/New"})", "Expected a local project name or path"},
        {"hub_create", R"({"directory":"/home/me/Projects/New"})", ""},
        {"hub_clone", R"({"source":"Game","destination":"Copy"})", "Use an absolute local path for the new directory"},
        {"hub_clone", R"({"source":"Game","destination":"/home/me/Copy","zUp":true})", ""},
        {"hub_clone", R"({"source":"--x","destination":"/home/me/Copy"})", "Expected a local project name or path"},
        {"cloud_checkout", std::string(R"({"id":"0e9f1a52-7c3b-4d2e-9a61-5b8c4d3e2f10","directory":"rel"})").c_str(),
         "Use an absolute local path for the new directory"},
    });
}

TEST(ToolArguments, InvalidUtf8PathsAreArgumentErrors) {
    // The value is built directly and handed to the validator without going through JSON text, so
    // the validator itself meets the byte 0xFF, which never occurs in UTF-8.
    Json arguments{{"project", std::string("G\xff")}};
    EXPECT_THROW(
        {
            try {
                validateHubArguments(definition("hub_resolve"), arguments);
            } catch (const std::invalid_argument& error) {
                // Checks the message, then the rethrow lets EXPECT_THROW see the exception and
                // check its type.
                EXPECT_STREQ(error.what(), "Invalid UTF-8 path");
                throw;
            }
        },
        std::invalid_argument);
}

// hub_open takes project links as well as local paths. The same cloud link given to the other
// tools at the end fails as an ordinary path.
TEST(ToolArguments, ProjectLinksOnlyForHubOpen) {
    const std::string cloudLink = std::string("korvel-project://cloud/") + kId;
    const std::string gitLink = "korvel-project://open?repo=https%3A%2F%2Fexample.com%2Fg.git";
    EXPECT_EQ(refusal("hub_open", Json{{"project", cloudLink}}.dump()), "");
    EXPECT_EQ(refusal("hub_open", Json{{"project", gitLink}}.dump()), "");
    EXPECT_EQ(refusal("hub_open", Json{{"project", cloudLink}, {"offline", false}}.dump()), "");
    // Being offline rules out a link but not a local project, as the case with "Game" below shows.
    // An explicit false is fine with a link.
    EXPECT_EQ(refusal("hub_open", Json{{"project", cloudLink}, {"offline", true}}.dump()),
              "Use a local project for offline mode");
    // Offline is checked on its own first, being the earlier key.
    EXPECT_EQ(refusal("hub_open", Json{{"project", cloudLink}, {"offline", "yes"}}.dump()),
              "Expected a boolean for offline");
    EXPECT_EQ(refusal("hub_open", Json{{"project", "Game"}, {"offline", true}}.dump()), "");
    // The scheme is matched by case. With a capital K the text is not taken for a link, so it gets
    // the path message instead of the link one.
    EXPECT_EQ(refusal("hub_open", Json{{"project", "Korvel-project://cloud/x"}}.dump()),
              "Expected a local project name or path");
    // These start like a Korvel link but have a wrong scheme, too few slashes or a fragment, and
    // so get the link message.
    for (const std::string& link :
         {std::string("korvel:"), std::string("korvel:cloud/") + kId, std::string("korvel-project:/cloud/x"),
          std::string("korvel://cloud/x"), cloudLink + "#frag"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(refusal("hub_open", Json{{"project", link}}.dump()), "Use a Korvel project link without credentials");
    }
    for (const char* tool : {"hub_resolve", "cloud_pull", "workspace_connect", "hub_track"}) {
        SCOPED_TRACE(tool);
        EXPECT_EQ(refusal(tool, Json{{"project", cloudLink}}.dump()), "Expected a local project name or path");
    }
}

}  // namespace
}  // namespace hub::mcp

/*
 * Runs the include_layers tool on small source trees written into a temporary home and compares
 * its exit code and messages with what each tree should give. The check helper adds one file to
 * the tree and starts the tool on the whole of it, so files written beforehand are judged in the
 * same run. One test walks a table of single-file cases; the others cover several breaches at once
 * and a build folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/launch.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

namespace {

using korvel::testing::TempHome;

// A small source tree: one file per case, checked alone.
class IncludeLayersTest : public TempHome {
protected:
    // Writes the file into root/tree beside a harmless core/json.h, then runs the tool with the
    // tree as its only argument. It does not clear the tree, so a caller that checks twice in one
    // test has to remove it in between.
    korvel::ProcessOutput check(const std::string& file, const std::string& text) {
        const std::filesystem::path tree = root / "tree";
        writeText(tree / "core" / "json.h", "#pragma once\n");
        writeText(tree / file, text);
        return korvel::runForErrors({korvel::testing::toolPath("include_layers"), root, {tree.string()}});
    }
};

// The complaint is written without its line end, which the loop adds; an empty one also means that
// exit code 0 is expected.
struct Case {
    std::string file;
    std::string text;
    std::string complaint;  // empty: the tree passes
};

TEST_F(IncludeLayersTest, AllowsWhatTheFolderBuildsOnAndNamesTheLineOfWhatItDoesNot) {
    // Line numbers count from 1 and include comments and blank lines: "// a file", an empty line
    // and then the include give ":3:". The cases also cover spaces around the #, angle brackets,
    // and a relative path, where "../../core/hub.h" seen from render/ui is reported as core/hub.h.
    // Permission can be given per header: mcp/ may use cli/json_views.h but not cli/commands.h. A
    // folder without a row is reported once by name, with no line number.
    const std::vector<Case> cases = {
        {"platform/files_posix.cc", "#include <unistd.h>\n#include \"platform/files.h\"\n", ""},
        {"platform/files_posix.cc", "// a file\n\n#include \"core/json.h\"\n",
         "platform/files_posix.cc:3: platform/ may not include core/json.h"},
        {"core/hub.cc", "#include \"runtimes/install.h\"\n#include \"cloud/endpoint.h\"\n#include \"json.h\"\n", ""},
        {"core/hub.cc", "#include \"cli/commands.h\"\n", "core/hub.cc:1: core/ may not include cli/commands.h"},
        {"cloud/flow.cc", "  #  include <tests/support/temp_home.h>\n",
         "cloud/flow.cc:1: cloud/ may not include tests/support/temp_home.h"},
        {"mcp/session.cc", "#include \"cli/json_views.h\"\n#include \"core/hub.h\"\n", ""},
        {"mcp/session.cc", "#include \"cli/commands.h\"\n", "mcp/session.cc:1: mcp/ may not include cli/commands.h"},
        {"launchers/stub.cc", "#include \"mcp/hosted_protocol.h\"\n#include \"mcp/workspace_process.h\"\n", ""},
        {"launchers/stub.cc", "#include \"mcp/session.h\"\n",
         "launchers/stub.cc:1: launchers/ may not include mcp/session.h"},
        {"render/font.cc", "#include \"core/text.h\"\n#include \"platform/files.h\"\n", ""},
        {"render/font.cc", "#include \"core/json.h\"\n", "render/font.cc:1: render/ may not include core/json.h"},
        {"opening/open.cc", "#include \"cloud/origin.h\"\n#include \"core/hub.h\"\n", ""},
        {"opening/open.cc", "#include \"cli/commands.h\"\n", "opening/open.cc:1: opening/ may not include cli/commands.h"},
        {"editor/panel.cc", "#include \"core/hub.h\"\n",
         "editor/: has no row in the include layers, so nothing checks what it includes."},
        {".cache/clangd/index.h", "#include \"cli/commands.h\"\n", ""},
        {"scripts/notes.txt", "", ""},
        {"render/ui/shape.cc", "#include \"../../core/hub.h\"\n",
         "render/ui/shape.cc:1: render/ may not include core/hub.h"},
        {"gui/window.cc", "#include \"render/font.h\"\n#include \"core/hub.h\"\n", ""},
        {"gui/window.cc", "#include \"mcp/session.h\"\n", "gui/window.cc:1: gui/ may not include mcp/session.h"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as several cases share a file name.
        SCOPED_TRACE(c.file + ": " + c.text);
        const korvel::ProcessOutput result = check(c.file, c.text);
        EXPECT_EQ(result.exitCode, c.complaint.empty() ? 0 : 1);
        // Equality on the whole output also catches an additional complaint, not just a missing
        // one.
        EXPECT_EQ(result.output, c.complaint.empty() ? "" : c.complaint + "\n");
        // Without this, a bad file from an earlier case would stay in the tree and its complaint
        // would turn up in the next result.
        std::filesystem::remove_all(root / "tree");
    }
}

TEST_F(IncludeLayersTest, ReportsEveryBadIncludeOfTheTree) {
    // Has to be written before check, which runs the tool as soon as its own file is in place.
    writeText(root / "tree/platform/a.cc", "#include \"core/json.h\"\n");
    const korvel::ProcessOutput result = check("render/b.cc", "#include \"core/json.h\"\n#include \"core/hub.h\"\n");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("platform/a.cc:1: platform/ may not include core/json.h\n"), std::string::npos);
    EXPECT_NE(result.output.find("render/b.cc:2: render/ may not include core/hub.h\n"), std::string::npos);
}

// The include would be a breach in core/, and an unknown folder such as editor/ is reported in the
// cases above; here neither the include nor the folder may be mentioned.
TEST_F(IncludeLayersTest, ABuildTreeAtTheTopIsNotSource) {
    writeText(root / "tree/build-x/CMakeCache.txt", "");
    const korvel::ProcessOutput result = check("build-x/CMakeFiles/id/CompilerId.cpp", "#include \"cli/commands.h\"\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "");
}

}  // namespace

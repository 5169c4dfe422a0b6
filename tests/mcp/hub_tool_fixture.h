// Tests of the hub tools through their dispatch entry: a temporary storage folder (the test's
// root, where installs land in versions/), runnable fake engines and a local catalog.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/hub.h"
#include "core/hub_home.h"
#include "core/install_layout.h"
#include "core/json.h"
#include "mcp/hub_tools.h"
#include "mcp/tool_catalog.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/install_fixture.h"

namespace korvel {

// Failed comparisons show documents as their text.
inline void PrintTo(const Json& json, std::ostream* out) { *out << json.dump(); }

}  // namespace korvel

namespace korvel::testing {

class HubToolTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        ::setenv("KORVEL_HUB_HOME", root.c_str(), 1);
        std::filesystem::current_path(root);
    }
    void TearDown() override {
        ::unsetenv("KORVEL_HUB_HOME");
        InstallTest::TearDown();
    }

    // The hub the tools build for themselves.
    static hub::Hub makeHub() { return hub::Hub(hub::exeDir(), hub::hubHome()); }

    static const Json& definition(const std::string& name) {
        for (const Json& tool : hub::mcp::hubTools().asArray()) {
            if (tool.at("name").asString() == name) return tool;
        }
        throw std::logic_error("no hub tool " + name);
    }

    static Json call(const std::string& name, const Json& arguments = Json::Object{},
                     const std::filesystem::path& active = {}) {
        return hub::mcp::callHubTool(definition(name), arguments, active);
    }

    // A registered engine whose editor does what `editor` says and logs to runs.log; the first
    // added becomes the default.
    std::filesystem::path addEngine(const std::string& version, const Json& editor = Json::Object{}) {
        const std::filesystem::path folder = root / "engines" / version;
        makeRunnableEngine(folder, version, Json{{"log", (root / "runs.log").string()}, {"KorvelEditor", editor}});
        hub::Hub hub = makeHub();
        hub.registerRuntime(folder);
        if (hub.runtimes().size() == 1) hub.setDefault(folder);
        return folder;
    }

    std::vector<EditorRun> runs() const { return editorRuns(root / "runs.log"); }

    // The runs once `count` are logged, for editors started without waiting; gives up after 10 s.
    std::vector<EditorRun> runsOnce(std::size_t count) const {
        for (int i = 0; i < 1000 && runs().size() < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return runs();
    }

    std::string settingsText() const {
        return std::filesystem::exists(root / "hub.json") ? readText(root / "hub.json") : "";
    }
};

}  // namespace korvel::testing

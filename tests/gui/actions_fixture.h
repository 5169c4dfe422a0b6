// A View over a storage folder with fake engines whose programs log their runs to one file,
// for the tests of the project actions: menus, opening and new projects.
#pragma once

#include <GLFW/glfw3.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "tests/gui/view_fixture.h"
#include "tests/support/engine_folder.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/project_folder.h"

namespace hub::testing {

inline constexpr const char* kTestServer = "http://127.0.0.1:9";

class ActionsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The fake names a display of its own; the window already stands on the private one.
        zenity.emplace(root / "zenity");
    }
    void TearDown() override {
        zenity.reset();
        ViewTest::TearDown();
    }

    // A ready engine of the version, known to the Hub, with the extra behaviour of its editor.
    std::filesystem::path addEngine(const std::string& version, const korvel::Json& editor = korvel::Json()) {
        const std::filesystem::path folder = root / "engines" / version;
        korvel::Json behaviour{{"log", log().string()}};
        if (!editor.isNull()) behaviour.member("KorvelEditor") = editor;
        korvel::testing::makeRunnableEngine(folder, version, behaviour);
        hub->registerRuntime(folder);
        view->reload();
        return folder;
    }

    std::filesystem::path log() const { return root / "runs.log"; }

    // One run of an engine program: which program of which engine version, with what arguments.
    struct EngineRun {
        std::string program;
        std::string engine;
        std::vector<std::string> args;
    };

    // Each engine program's run, oldest first.
    std::vector<EngineRun> runs() const {
        std::vector<EngineRun> found;
        std::ifstream in(log());
        for (std::string line; std::getline(in, line);) {
            const korvel::Json run = korvel::Json::parse(line);
            EngineRun entry{run.at("program").asString(),
                            std::filesystem::path(run.at("cwd").asString()).filename().string(),
                            {}};
            for (const korvel::Json& arg : run.at("args").asArray()) entry.args.push_back(arg.asString());
            found.push_back(std::move(entry));
        }
        return found;
    }

    // The runs once at least `count` are logged: a program started on its own logs when it gets to.
    std::vector<EngineRun> awaitRuns(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (runs().size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return runs();
    }

    // A listed project in its own folder, tracked by the Hub, as the View now lists it.
    Project listedProject(const std::string& name, const std::string& pin = "") {
        const std::filesystem::path manifest = korvel::testing::writeProject(root / name, name, 3, pin);
        hub->track(manifest, false);
        view->reload();
        return project(name);
    }

    Project project(const std::string& name) const {
        for (const Project& each : view->projects) {
            if (each.name == name) return each;
        }
        ADD_FAILURE() << name << " is not listed";
        return Project();
    }

    // Links the project's folder to the test's Cloud project on the server in force, and signs
    // in an account that sees the project with the role.
    void linkToCloud(const std::string& name, std::int64_t revision, bool viewer, const std::string& accountRole,
                     std::int64_t accountRevision) {
        korvel::testing::writeMarker(root / name, korvel::testing::cloudMarker(korvel::testing::kCloudId, revision,
                                                                             viewer ? revision : 0, viewer,
                                                                             kTestServer));
        signIn(accountRole, accountRevision, viewer ? accountRevision : 0);
    }

    void signIn(const std::string& role, std::int64_t revision, std::int64_t published) {
        ASSERT_EQ(view->server, kTestServer);
        view->profile.email = "ada@example.com";
        view->profile.server = kTestServer;
        view->profile.projects.clear();
        if (!role.empty()) {
            CloudProject cloud;
            cloud.name = "Orbit";
            cloud.role = role;
            cloud.revision = revision;
            cloud.published = published;
            view->profile.projects[korvel::testing::kCloudId] = cloud;
        }
        view->reload();
    }

    // Waits for the job and takes its result as the next frame does.
    void finish() {
        if (view->workTask.valid()) view->workTask.wait();
        view->update();
    }

    // Runs the action a press queued, as the end of a frame does.
    void runQueued(const std::function<void()>& action) {
        view->pending = action;
        view->runPending();
    }

    // When the history last saw the manifest opened: 0 never, -1 not in the history.
    std::int64_t openedStamp(const std::filesystem::path& manifest) {
        hub->reload();
        for (const korvel::Json& entry : hub->settings().at("history").asArray()) {
            if (entry.getString("file", "") == manifest.string()) return entry.getInt("opened", 0);
        }
        return -1;
    }

    std::string shownError() const { return view->statusError ? view->status : std::string(); }

    std::optional<korvel::testing::FakeZenity> zenity;
};

// The row of the menu with the label, or none.
inline const Item* row(const std::vector<Item>& items, const std::string& label) {
    for (const Item& item : items) {
        if (item.label == label) return &item;
    }
    return nullptr;
}

// The action of the menu row with the label; a missing row fails the test and does nothing.
inline std::function<void()> actionOf(const std::vector<Item>& items, const std::string& label) {
    const Item* found = row(items, label);
    if (found == nullptr) {
        ADD_FAILURE() << "no menu row " << label;
        return [] {};
    }
    return found->action;
}

inline std::vector<std::string> labels(const std::vector<Item>& items) {
    std::vector<std::string> found;
    for (const Item& item : items) found.push_back(item.label);
    return found;
}

inline std::vector<Icon> icons(const std::vector<Item>& items) {
    std::vector<Icon> found;
    for (const Item& item : items) found.push_back(item.icon);
    return found;
}

}  // namespace hub::testing

// A WidgetTest whose frames paint the Installs page over a storage folder of engines the test
// installs from a local catalog, hand-located builds and the program folder's own engine.
#pragma once

#include <GLFW/glfw3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/launch.h"
#include "platform/names.h"
#include "tests/gui/widget_fixture.h"
#include "tests/support/engine_folder.h"
#include "tests/support/package_fixture.h"

namespace hub::testing {

class InstallsTest : public WidgetTest {
protected:
    // The page's extent in a 1160-unit window: the sidebar and the margins left out.
    static constexpr float kLeft = 224, kRight = 1128;

    std::filesystem::path catalogPath() const { return root / "cat" / "catalog.json"; }

    // A package whose editor is the fake one, sleeping when run and logging outside the engine
    // folder, so that a running editor leaves the folder as it was.
    korvel::Json enginePackage(const std::string& version) const {
        const std::string editor(korvel::names::fileName(korvel::names::Program::Editor));
        const korvel::Json behaviour{{"log", (root / "fake-engine.log").string()},
                                     {editor, korvel::Json{{"sleepMs", 60000}}}};
        return korvel::Json{
            {"version", version},
            {"files", korvel::Json::Array{
                          korvel::Json{{"path", editor},
                                       {"source", (std::filesystem::path(KORVEL_TOOLS_DIR) / "engine" / editor).string()}},
                          korvel::Json{{"path", "fake-engine.json"}, {"text", behaviour.dump()}}}}};
    }

    // The versions become managed installations from a catalog that lists them, which stays the
    // catalog in force.
    void installManaged(const std::vector<std::string>& versions) {
        korvel::Json::Array packages;
        for (const std::string& version : versions) packages.push_back(enginePackage(version));
        korvel::testing::buildPackages(catalogPath(), std::move(packages));
        hub->setFeed(catalogPath().string());
        for (const std::string& version : versions) hub->install(version, false, "");
        view->reload();
    }
    std::filesystem::path managedFolder(const std::string& version) const { return hub->versionsDirectory() / version; }

    // A ready build registered by hand.
    std::filesystem::path located(const std::string& name, const std::string& version, const std::string& channel) {
        const std::filesystem::path folder = root / "builds" / name;
        korvel::testing::makeReadyEngine(folder, korvel::Json{{"version", version}, {"channel", channel}});
        hub->registerRuntime(folder);
        view->reload();
        return folder;
    }

    // The engine that ships in the program folder.
    void bundled(const std::string& version) {
        korvel::testing::makeReadyEngine(root / "program", korvel::Json{{"version", version}, {"channel", "stable"}});
        view->reload();
    }

    // The engine loses a file it needs.
    void breakEngine(const std::filesystem::path& folder) {
        std::filesystem::remove(folder / "shaders" / "uiPS.spv");
        view->reload();
    }

    void paint(float x, float y, bool down = false) {
        frame(x, y, down, [&] { view->paintInstalls(kLeft, kRight); });
    }
    // A frame in which the secondary button went down at (x, y), as the window system reports it.
    void rightClick(float x, float y) {
        GLFWwindow* handle = window->glfwWindow();
        const GLFWmousebuttonfun callback = glfwSetMouseButtonCallback(handle, nullptr);
        glfwSetMouseButtonCallback(handle, callback);
        callback(handle, GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
        paint(x, y);
    }
    // A press at (x, y) on the page, then the action it queued.
    void click(float x, float y) {
        paint(x, y);
        paint(x, y, true);
        paint(x, y);
        view->runPending();
    }
    // Where row i's options button is, with the page unscrolled.
    static float optionsX() { return kRight - 16; }
    static float rowY(std::size_t row) { return 132 + 60 * static_cast<float>(row) + 30; }

    std::vector<std::string> menuLabels() const {
        std::vector<std::string> labels;
        for (const Item& item : view->menu) labels.push_back(item.label);
        return labels;
    }
    // Runs the open menu's row with the label as a press on it would.
    void choose(const std::string& label) {
        for (const Item& item : view->menu) {
            if (item.label != label) continue;
            view->pending = item.action;
            view->menu.clear();
            view->runPending();
            return;
        }
        ADD_FAILURE() << "no menu row " << label;
    }
    // Waits for the job and takes its result as the next frame does.
    void finishJob() {
        if (!view->workTask.valid()) return;
        view->workTask.wait();
        view->update();
    }

    // The texts drawn with their top inside [top, top + 60), in drawing order.
    std::vector<std::string> textsIn(float top) const {
        std::vector<std::string> shown;
        for (const drevo::DrawnText& text : drawn) {
            if (text.box.y >= top && text.box.y < top + 60) shown.push_back(text.text);
        }
        return shown;
    }
    const drevo::DrawnText* textNamed(const std::string& value) const {
        for (const drevo::DrawnText& text : drawn) {
            if (text.text == value) return &text;
        }
        return nullptr;
    }
};

}  // namespace hub::testing

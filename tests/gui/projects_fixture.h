// A View on the Projects page with its texts recorded, frames drawn at scale 1, clicks with
// either button, and project records made in place or on disk.
#pragma once

#include <GLFW/glfw3.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/gui/view_fixture.h"

namespace hub::testing {

class ProjectsTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        view->canvas.recorder = &drawn;
        GLFWwindow* handle = window->glfwWindow();
        buttonCallback = glfwSetMouseButtonCallback(handle, nullptr);
        glfwSetMouseButtonCallback(handle, buttonCallback);
    }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
        ViewTest::TearDown();
    }

    // One whole frame of the given size with the pointer at (x, y); secondary presses the right
    // button in this frame.
    void frame(float x, float y, bool down, int width = 1160, int height = 738, bool secondary = false) {
        window->setTestPointer(x, y, down);
        if (secondary) buttonCallback(window->glfwWindow(), GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS, 0);
        ASSERT_TRUE(window->pumpEvents(false, false));
        ui->beginFrame(width, height, window->cursorX(), window->cursorY(),
                       window->mouseDown(0) || window->mousePressed(0));
        drawn.clear();
        view->draw(width, height, 1);
        ui->buildMesh();
    }
    // A click: the frame the button goes down in, then its pending action, then a frame.
    void click(float x, float y) {
        frame(x, y, true);
        view->runPending();
        frame(x, y, false);
    }

    std::optional<drevo::DrawnText> find(const std::string& value) const {
        for (const drevo::DrawnText& text : drawn) {
            if (text.text == value) return text;
        }
        return std::nullopt;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> values;
        for (const drevo::DrawnText& text : drawn) values.push_back(text.text);
        return values;
    }
    std::vector<std::string> menuLabels() const {
        std::vector<std::string> labels;
        for (const Item& item : view->menu) labels.push_back(item.label);
        return labels;
    }
    // The centre of the drawn text, to point at it.
    static std::pair<float, float> centre(const drevo::DrawnText& text) {
        return {text.box.x + text.box.width / 2, text.box.y + text.box.height / 2};
    }

    // A local project record as the Hub would list it, without touching the disk.
    static Project local(const std::string& name, std::int64_t modified = 0, bool favorite = false,
                         const std::string& folder = "") {
        Project project;
        project.file = std::filesystem::path("/projects") / (folder.empty() ? name : folder) / "Game.korvelproj";
        project.name = name;
        project.modified = modified;
        project.favorite = favorite;
        project.exists = true;
        return project;
    }
    // A Cloud-only entry as relinkProjects adds it.
    static Project cloudOnly(const std::string& name, const std::string& role, std::int64_t revision) {
        Project project;
        project.name = name;
        project.role = role;
        project.revision = revision;
        project.cloudId = "id-" + name;
        project.endpoint = "https://cloud.example.test";
        return project;
    }
    // A local Draft copy linked to the Cloud project id.
    static Project linkedCopy(const std::string& name, const std::string& id, const std::string& folder = "") {
        Project project = local(name, 0, false, folder);
        project.cloudId = id;
        project.endpoint = "https://cloud.example.test";
        project.role = "Draft";
        return project;
    }
    // The signed-in account sees the Cloud project as its owner.
    void ownCloudProject(const std::string& id, const std::string& name, std::int64_t revision) {
        view->profile.email = "me@example.test";
        view->profile.server = "https://cloud.example.test";
        view->profile.projects[id] = CloudProject{name, "owner", revision, 0, "", 0};
    }
    // Names of the visible projects in their order.
    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (const Project* project : view->visibleProjects()) names.push_back(project->name);
        return names;
    }

    std::vector<drevo::DrawnText> drawn;
    GLFWmousebuttonfun buttonCallback = nullptr;
};

}  // namespace hub::testing

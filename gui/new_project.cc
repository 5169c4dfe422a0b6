#include <string>
#include <utility>

#include "core/missing_version.h"
#include "gui/actions_reset.h"
#include "gui/shell.h"
#include "gui/view.h"
#include "opening/project_create.h"

namespace hub {

void View::newProject(std::optional<Project> source) {
    const std::string title = source ? "Clone project — name the new folder" : "New project — name the new folder";
    const std::filesystem::path folder = chooseProjectLocation(*window, title, true, source ? *source : Project(), 0);
    if (folder.empty()) return;
    makeProject(*this, folder, std::move(source));
}

void makeProject(View& view, std::filesystem::path folder, std::optional<Project> source) {
    View* owner = &view;
    const std::string label = source ? "Cloning project" : "Creating project";
    view.work(label, [owner, folder, source](Hub& copy) -> std::function<void()> {
        try {
            Project made = source ? createProjectFrom(copy, source->file, folder, false, "")
                                  : copy.createProject(folder, "");
            return [owner, made = std::move(made)] {
                resetProjectsPage(*owner);
                owner->openProject(made, false, false);
            };
        } catch (const MissingVersion& missing) {
            return [owner, folder, source, version = missing.version] {
                owner->offerEngineInstall(version, source ? "clone" : "create",
                                          [owner, folder, source] { makeProject(*owner, folder, source); });
            };
        }
    });
}

}  // namespace hub

#include "gui/view.h"

namespace hub {

// New projects are not made from the window yet: nothing happens.
void View::newProject(std::optional<Project>) {}

void makeProject(View&, std::filesystem::path, std::optional<Project>) {}

}  // namespace hub

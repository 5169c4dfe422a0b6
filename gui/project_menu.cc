#include "gui/view.h"

namespace hub {

// Projects have no menus yet: nothing opens.
void View::projectMenu(ryx::Box, Project) {}
void View::versionMenu(ryx::Box, const Project&) {}
bool View::canEditCloudDraft(const Project&) const { return false; }
bool View::cloudRecordBehind(const Project&) const { return false; }
void View::setProjectEngine(const Project&, std::string) {}

std::string projectLink(const Project& project) { return "korvel-project://cloud/" + project.cloudId; }

}  // namespace hub

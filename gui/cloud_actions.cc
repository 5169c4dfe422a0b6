#include "gui/view.h"

namespace hub {

// Cloud project actions are not offered yet: the project menu gets no Cloud rows.
void View::cloudItems(std::vector<Item>&, ryx::Box, Project) {}
void View::connectMenu(ryx::Box, Project) {}
void View::confirmConnect(Project, std::string) {}
bool View::hasLinkedProject(std::string) const { return false; }
void View::createCloud() {}
void View::chooseRevision(ryx::Box, Project, std::int64_t) {}
void View::openEarlierRevision(const Project&, std::int64_t) {}

void transfer(View&, std::string, std::string, std::function<Project(Hub&)>, Transfer) {}

}  // namespace hub

#include "gui/view.h"

namespace hub {

// The integrations are not shown yet: nothing to check, nothing is drawn.
void View::checkIntegrations(bool) {}
void View::paintSettings(float, float) {}

void View::setCloudServer(std::string) {}
void View::switchStorage(bool) {}

void catalogMenu(View&, ryx::Box) {}

}  // namespace hub

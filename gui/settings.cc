#include "gui/view.h"

namespace hub {

// The integrations are not shown yet: nothing to check.
void View::checkIntegrations(bool) {}

}  // namespace hub

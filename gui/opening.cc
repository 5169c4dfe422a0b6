#include "gui/view.h"

namespace hub {

// Projects are not opened from the window yet: nothing happens.
void View::openProject(Project, bool, bool) {}
void View::openLink(std::string, bool, CheckoutEngine) {}
void View::local(bool) {}

}  // namespace hub

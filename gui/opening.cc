#include "gui/view.h"

namespace hub {

// Projects are not opened from the window yet: nothing happens.
void View::openProject(Project, bool, bool) {}
void View::openLink(std::string, bool, CheckoutEngine) {}
void View::local(bool) {}

void View::connectLocal(Project) {}
void View::launchEditor(const Project&, bool, bool, std::string) {}

void downloadProject(View&, std::string, std::string, std::function<std::optional<Project>(Hub&, const CheckoutEngine&)>,
                     bool, CheckoutEngine) {}

}  // namespace hub

#include "gui/view.h"

namespace hub {

// Engines are not installed from the window yet.
void View::install(std::string, bool, std::function<void()>) {}

}  // namespace hub

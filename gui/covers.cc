#include "gui/view.h"

namespace hub {

// Covers are not painted yet: tiles keep their placeholder.
void View::cover(const Project&, ryx::Box) {}
void View::coverMenu(ryx::Box, const Project&) {}

}  // namespace hub

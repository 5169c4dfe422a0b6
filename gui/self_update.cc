#include "gui/view.h"

namespace hub {

// This build cannot replace itself yet.
bool canSelfUpdate() { return false; }

void View::updateHub() {}

}  // namespace hub

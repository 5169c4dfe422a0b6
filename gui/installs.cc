#include "gui/view.h"

namespace hub {

// Neither the installations nor the release catalog are drawn yet.
void View::paintInstalls(float, float) {}

}  // namespace hub

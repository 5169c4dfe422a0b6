#include "gui/view.h"

namespace hub {

// Neither the release catalog nor the engine offer is drawn yet.
void View::paintCatalog(float, float) {}
void View::paintEngineOffer(float, float) {}

}  // namespace hub

#include "gui/view.h"

namespace hub {

// The overlays take no key yet; an open one still keeps the keys from the page below.
bool View::overlayKeys() { return dialog.has_value() || !menu.empty(); }

}  // namespace hub

#include "gui/view.h"

namespace hub {

// The update channel is not chosen from the window yet.
void View::channelPicker(ryx::Box) {}

void applyChannel(View&, std::string) {}
void resetReleaseState(View&, std::string) {}

}  // namespace hub

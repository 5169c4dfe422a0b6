#include "gui/view.h"

namespace hub {

// No release list or update check is kept yet: nothing starts.
void View::startDownloads() {}
void View::requestReleases() {}
void View::pollReleases() {}
void View::browseReleases(bool) {}

}  // namespace hub

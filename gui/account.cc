#include "gui/view.h"

namespace hub {

void View::clearProfile() {
    if (!profile.avatar.rgba.empty() || !profile.covers.empty()) ui->resetAtlas();
    profile = Profile();
    tokenKnown = false;
    refreshFailed = false;
    webPageOpened = false;
    refreshAgain = false;
    afterRefresh = nullptr;
    if (location == 2) location = 0;
    relinkProjects(profile, projects);
    dirty = true;
}

// The account is not fetched yet: nothing to check, start, take or sign out of.
void View::checkAccount() {}
void View::refreshCloud(bool) {}
void View::pollAccount() {}
void View::signOut() {}

}  // namespace hub

// The Cloud account's work outside the View: the sign-in prompt, the account refresh task's
// body and the avatar's round mask.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/account_password.h"
#include "gui/records.h"
#include "render/window/window.h"

namespace hub {

// Asks for the name, then the password into `password`; empty when the user cancelled. Throws
// when the dialogs cannot be shown or the answer breaks the password rule.
std::string promptSignIn(const korvel::Window& owner, const std::string& server, account::Password& password);

// Signs in first when a password is given (and lets it go at once), then fetches the account's
// profile and Cloud projects from `server`, which must still be the server in force.
Profile fetchProfile(std::string server, std::string user, std::shared_ptr<account::Password> password);

// Fades the alpha of 96 x 96 RGBA pixels to a circle; colours stay as they are.
void maskAvatar(std::vector<unsigned char>& rgba);

}  // namespace hub

// The session token an operation of the signed-in account starts with.
#pragma once

#include <string_view>

#include "cloud/secret_text.h"

namespace korvel::cloud {

// The token of the server (empty `expectedOrigin`: the current one); throws "Sign in to
// Korvel Cloud first" when the machine is signed out of it.
SecretText signedInToken(std::string_view expectedOrigin);

}  // namespace korvel::cloud

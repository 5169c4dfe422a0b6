// Whether anyone else has a file open, for removing it only while nobody does.
#pragma once

#include "platform/handle.h"

namespace korvel::platform {

// False when another descriptor, in this process or another, has the file open. Otherwise the
// file stays claimed until the handle closes: a later open elsewhere waits for that close, or
// fails at once when it does not block. Where the claim cannot be made at all (a file of
// another user, a file system without it) nothing can be told, and the answer is true.
bool claimSoleOpen(const Handle& file);

}  // namespace korvel::platform

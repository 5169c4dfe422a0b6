// What removing a file that other programs may hold needs beside platform/files.h: the folder
// it sits in, and whether anyone else has it open.
#pragma once

#include <filesystem>

#include "platform/handle.h"

namespace korvel::platform {

// Opens a folder for the calls relative to it, following links on the way; an empty handle on
// failure.
Handle openFolder(const std::filesystem::path& path);

// False when another descriptor, in this process or another, has the file open. Otherwise the
// file stays claimed until the handle closes: a later open elsewhere waits for that close, or
// fails at once when it does not block. Where the claim cannot be made at all (a file of
// another user, a file system without it) nothing can be told, and the answer is true.
bool claimSoleOpen(const Handle& file);

}  // namespace korvel::platform

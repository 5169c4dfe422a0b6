// What changing a file that other programs may hold needs beside platform/files.h: the folder
// it sits in, whether anyone else has it open, and one read of it whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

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

// The whole file from one read, when it holds at most limit bytes; none when the read fails or
// gives another count than the file's size.
std::optional<std::string> readWholeOnce(const Handle& file, std::size_t limit);

}  // namespace korvel::platform

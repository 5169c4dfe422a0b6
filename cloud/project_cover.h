// The cover picture of a Korvel Cloud project, a PNG blob named by its SHA-256.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"

namespace korvel::cloud {

// Throws unless the bytes are exactly the blob the record's "cover" promises: its size, a
// PNG signature at the start and its SHA-256.
void checkCoverBlob(std::string_view bytes, const Json& cover);

// The cover of the project as its record's "cover" names it, checked.
std::string fetchCover(std::string_view projectId, const Json& cover, std::string_view token);

}  // namespace korvel::cloud

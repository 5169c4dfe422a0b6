// The text that a settings file is written with, refused when its reader would refuse it.
#pragma once

#include <cstddef>
#include <string>

#include "core/json.h"

namespace hub {

// The compact text of the document. Throws "Hub catalog is full" when it is longer than limit
// bytes and "Hub settings hold text that is not UTF-8" when a string in it is not UTF-8, so the
// file is never replaced by one that cannot be read back.
std::string settingsText(const korvel::Json& settings, std::size_t limit);

}  // namespace hub

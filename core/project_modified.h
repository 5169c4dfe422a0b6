// When a project was last changed, judged by the write times of the files the editor keeps.
#pragma once

#include <cstdint>

#include "platform/handle.h"

namespace hub {

// Seconds since 1970 of the newest write among the manifest (its time given), Input.actions and
// the entries of the asset folders of the manifest's format, all reached through the project
// folder opened as projectFolder; plainFolder tells that the folder itself is no link. 0 when
// none can be read. Links are neither counted nor entered.
std::int64_t projectModified(const korvel::platform::Handle& projectFolder, bool plainFolder,
                             std::int64_t manifestSeconds, std::int64_t format);

}  // namespace hub

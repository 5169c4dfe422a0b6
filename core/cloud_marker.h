// The Cloud link marker .korvel/project.remote.json of a project folder.
#pragma once

#include <filesystem>

#include "core/project.h"
#include "platform/handle.h"

namespace hub {

// Fills the Cloud fields of the record from the marker in its manifest's folder, reached through
// that folder opened as projectFolder; leaves them as they are when there is no marker file. Throws for a marker that
// is a link, has a second name, is too large or breaks the id and revision rules.
void readCloudMarker(Project& project, const korvel::platform::Handle& projectFolder);

}  // namespace hub

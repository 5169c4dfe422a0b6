// The Cloud projects of the signed-in account: the list, new projects, and the record the
// client keeps of each.
#pragma once

#include <string_view>

#include "core/json.h"

namespace hub {

// The checked copy of one project reply: "id", "name", "role", "revision", "published" and,
// when it is whole, "cover" with "bytes" and "sha256". Throws for a bad id, a missing name or
// a member of the wrong kind.
korvel::Json parseCloudProject(const korvel::Json& element);

}  // namespace hub

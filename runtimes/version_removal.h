// Removing a managed engine version: out of its version name first, then inspected and deleted,
// or renamed back when anything in it must stay.
#pragma once

#include <filesystem>
#include <string_view>

namespace hub {

// Removes versions/<version>, under the versions lock. Screenshots move to the Hub storage
// folder's Editor folder; user files, changed or open files stop the removal.
void uninstallVersion(std::string_view version, const std::filesystem::path& versions);

}  // namespace hub

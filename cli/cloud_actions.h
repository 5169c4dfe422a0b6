// The Cloud flows korvel runs with install on demand: each prints the project it leaves behind
// and may run a second time after a missing engine was installed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/hub.h"
#include "core/project.h"

namespace hub {

// Checks the Cloud project out into the folder; prints "Checked out " + the manifest, or the
// project as JSON.
std::function<int()> cloudCheckoutAction(Hub& hub, std::string id, std::filesystem::path folder, std::uint64_t revision,
                                         std::string version, bool json);

// Brings the working copy up to the latest draft; prints "Draft " + its revision, or the project
// as JSON.
std::function<int()> cloudPullAction(Hub& hub, Project project, bool json);

// Prints the text line, or the project's JSON view.
void printProject(const Project& project, bool json, const std::string& text);

}  // namespace hub

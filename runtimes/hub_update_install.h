// Installing a verified hub update package over an installation root: unpacked into a staging
// folder in versions, then made active under the installer lock, then checked.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/release.h"

namespace hub {

// Told the name of each step once it is done: "verified" (before the installer lock), then the
// activation's "unpacked", "moved-aside", "renamed", "launchers", "current", "record".
using HubStepWatch = std::function<void(std::string_view step)>;

// Installs the package of the release into the root, whose current version must be older
// ("Expected a newer Hub version"); the package checks of verifyHubPackage come first. Until
// current.txt names the new version every failure leaves the old one active, removes the
// staging folder and says "Korvel Hub installation failed". Afterwards current.txt and the
// record must name the new version, else "The new Korvel Hub version is not active". A root
// that already runs the release only gets its record. Returns the root's KorvelHub.
std::filesystem::path installHubPackage(const std::filesystem::path& root, const std::filesystem::path& package,
                                        const Release& release, const HubStepWatch& watch = {});

}  // namespace hub

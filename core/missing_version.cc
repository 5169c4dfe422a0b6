#include "core/missing_version.h"

#include <utility>

namespace hub {

namespace {

std::string missingMessage(const std::string& version, bool catalogAvailable) {
    std::string message = version.empty() ? "No usable Korvel installation." : "Korvel " + version + " is required.";
    return message + (catalogAvailable ? " Install it or locate a build in Installs."
                                       : " Enable the release catalog or locate a build in Installs.");
}

}  // namespace

MissingVersion::MissingVersion(std::string wanted, bool catalogAvailable)
    : std::runtime_error(missingMessage(wanted, catalogAvailable)),
      version(std::move(wanted)),
      installable(catalogAvailable && !version.empty()) {}

}  // namespace hub

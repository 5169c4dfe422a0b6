/*
 * Turns the build's version macro into the constant other code compares with.
 */
#include "core/hub_version.h"

#ifndef KORVEL_HUB_VERSION
#error "The build defines KORVEL_HUB_VERSION."
#endif

namespace hub {

const std::string_view kHubVersion = KORVEL_HUB_VERSION;

}  // namespace hub

// Release channels of versions, and the official catalog that serves a version's channel.
#pragma once

#include <string>
#include <string_view>

namespace hub {

// "stable" for a plain release, "preview" for a prerelease preview.N, else the empty string
// (also for an invalid version or one with a number above 65,535).
std::string channelOfVersion(std::string_view version);

// At most 50 bytes and a channel.
bool isReleaseVersion(std::string_view version);

// An official catalog moves to the official catalog of the version's own channel; any other
// location, or a version of neither channel, stays.
std::string catalogForVersion(std::string_view location, std::string_view version);

}  // namespace hub

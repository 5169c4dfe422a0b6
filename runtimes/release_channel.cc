#include "runtimes/release_channel.h"

#include <algorithm>

#include "core/release_server.h"
#include "core/version.h"

namespace hub {

namespace {

constexpr std::string_view kLargestNumber = "65535";

// Valid version numbers have no leading zeros, so a longer digit string is the larger number.
bool fitsSixteenBits(std::string_view digits) {
    return digits.size() < kLargestNumber.size() ||
           (digits.size() == kLargestNumber.size() && digits <= kLargestNumber);
}

bool isPositiveNumber(std::string_view text) {
    return !text.empty() && text.front() != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string channelOfVersion(std::string_view version) {
    if (!isValidVersion(version)) {
        return {};
    }
    std::string_view rest = version;
    std::string_view numbers = splitAt(rest, '-');
    for (int part = 0; part < 3; ++part) {
        if (!fitsSixteenBits(splitAt(numbers, '.'))) {
            return {};
        }
    }
    // A valid version with a hyphen has a non-empty prerelease.
    if (rest.empty()) {
        return "stable";
    }
    const std::string_view identifier = splitAt(rest, '.');
    return identifier == "preview" && isPositiveNumber(rest) ? "preview" : "";
}

bool isReleaseVersion(std::string_view version) { return version.size() <= 50 && !channelOfVersion(version).empty(); }

std::string catalogForVersion(std::string_view location, std::string_view version) {
    const std::string channel = channelOfVersion(version);
    if (!officialChannel(location).empty() && !channel.empty()) {
        return officialCatalog(channel);
    }
    return std::string(location);
}

}  // namespace hub

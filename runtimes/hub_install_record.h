// The record of the installed hub, $XDG_DATA_HOME/Korvel/HubInstall.json: where the installation
// lives and which version it runs; the installer script and each update write it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hub {

struct HubInstallRecord {
    std::filesystem::path appPath;
    std::string displayVersion;
};

// The record's path; none without a data folder.
std::optional<std::filesystem::path> hubInstallRecordPath();

// The record, or none when it is missing or not one this version writes.
std::optional<HubInstallRecord> readHubInstallRecord();

// Writes the record whole, creating its folder.
void writeHubInstallRecord(const HubInstallRecord& record);

// The installation the running hub was installed into, when it runs from that installation's
// current version and may replace it: throws "Open the installed Korvel Hub to update" otherwise.
// A record of an older version is one an update did not get to write: it is written anew.
std::filesystem::path findInstalledHub(const std::filesystem::path& runningProgram, std::string_view runningVersion);

}  // namespace hub

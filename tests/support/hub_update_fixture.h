// Hub update packages made in memory, and an installation root of the running hub version with
// its record, for the tests of the hub's self-update.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/release.h"
#include "core/sha256.h"
#include "tests/support/temp_home.h"

namespace korvel::testing {

struct PackageEntry {
    std::string path;
    std::string body;
    std::int64_t declaredBytes = -1;  // the size the manifest claims, when not the body's
};

// The files of one hub version folder, each body naming its file and version.
inline std::vector<PackageEntry> hubVersionFiles(const std::string& version) {
    std::vector<PackageEntry> entries;
    const std::string folder = "versions/" + version + "/";
    for (const char* name : {"KorvelHub", "korvel", "KorvelMcp", "hub-assets/nocturne.theme", "hub-assets/uiVS.spv",
                             "hub-assets/uiPS.spv"}) {
        entries.push_back({folder + name, std::string(name) + " " + version + "\n"});
    }
    entries.push_back({folder + "KorvelHub.json", Json{{"version", version}}.dump()});
    return entries;
}

// The container: the manifest's length (4 bytes, little-endian), the manifest, the bodies.
inline std::string hubPackageBytes(const std::string& version, const std::vector<PackageEntry>& entries,
                                   const std::string& format = "korvel-hub-v1") {
    Json::Array files;
    std::string bodies;
    for (const PackageEntry& entry : entries) {
        files.push_back(Json{{"path", entry.path},
                             {"bytes", entry.declaredBytes >= 0 ? entry.declaredBytes
                                                                : static_cast<std::int64_t>(entry.body.size())},
                             {"sha256", sha256Hex(entry.body)}});
        bodies += entry.body;
    }
    const std::string manifest = Json{{"format", format}, {"version", version}, {"files", Json(files)}}.dump();
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(manifest.size() >> (8 * i) & 0xff);
    return bytes + manifest + bodies;
}

inline hub::Release releaseOf(const std::string& version, const std::string& bytes) {
    return {version, "stable", static_cast<std::int64_t>(bytes.size()), sha256Hex(bytes), ""};
}

class HubUpdateTest : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        app = root / "app";
        for (const PackageEntry& entry : hubVersionFiles("0.4.7")) writeText(app / entry.path, entry.body);
        writeText(app / "korvel", "root korvel\n");
        writeText(app / "KorvelHub", "root KorvelHub\n");
        writeText(app / "current.txt", "0.4.7");
        writeText(root / "data" / "Korvel" / "HubInstall.json",
                  Json{{"schema", 1}, {"appPath", app.native()}, {"displayVersion", "0.4.7"}}.dump());
    }

    // The package written beside the tests' files, with its release.
    hub::Release writePackage(const std::string& bytes, const std::string& version = "0.5.0") {
        writeText(package(), bytes);
        return releaseOf(version, bytes);
    }

    std::filesystem::path package() const { return root / "updates" / "KorvelHubUpdate.pkg"; }

    // The names in the installation's versions folder, sorted.
    std::vector<std::string> versionsListing() const {
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(app / "versions")) {
            names.push_back(entry.path().filename().native());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path app;
};

}  // namespace korvel::testing

// Project folders for tests: a manifest, a pin, a Cloud marker, write times set by hand, and a
// temporary home whose Cloud server is fixed by the environment.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.h"
#include "core/sha256.h"
#include "tests/support/temp_home.h"

namespace korvel::testing {

inline constexpr const char* kCloudOrigin = "https://cloud.example.test";
inline constexpr const char* kCloudId = "0123abcd-4567-89ef-0123-456789abcdef";

class ProjectHome : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        ::setenv("KORVEL_CLOUD_URL", kCloudOrigin, 1);
    }
    void TearDown() override {
        ::unsetenv("KORVEL_CLOUD_URL");
        TempHome::TearDown();
    }
};

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A folder with Game.korvelproj of the given name and format, and optionally a pin.
inline std::filesystem::path writeProject(const std::filesystem::path& folder, const std::string& name = "Orbit",
                                          int format = 3, const std::string& pin = "") {
    writeFile(folder / "Game.korvelproj", "korvel-project " + std::to_string(format) + "\nname \"" + name + "\"\n");
    if (!pin.empty()) writeFile(folder / "KorvelVersion.txt", pin + "\n");
    return folder / "Game.korvelproj";
}

inline Json cloudMarker(const std::string& project, std::int64_t revision, std::int64_t published, bool viewer,
                        const std::string& origin) {
    Json marker{{"project", project}, {"revision", revision}, {"published", published}, {"viewer", viewer}};
    if (!origin.empty()) marker.member("origin") = origin;
    return marker;
}

inline void writeMarker(const std::filesystem::path& folder, const Json& marker) {
    writeFile(folder / ".korvel" / "project.remote.json", marker.dump());
}

// Where the editor checks a Cloud project out: Korvel/Projects/KEY/KIND/REVISION under the
// user's data folder.
inline std::filesystem::path cloudCopyFolder(const std::filesystem::path& dataHome, const std::string& origin,
                                             const std::string& id, const std::string& kind,
                                             const std::string& revision) {
    return dataHome / "Korvel" / "Projects" / sha256Hex(origin + "\n" + id) / kind / revision;
}

inline void setWriteTime(const std::filesystem::path& path, std::int64_t seconds) {
    std::filesystem::last_write_time(
        path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

}  // namespace korvel::testing

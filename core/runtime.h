// One engine installation as the registry lists it, and the reading of an engine folder's own
// description KorvelRuntime.json.
#pragma once

#include <filesystem>
#include <string>

namespace hub {

struct Runtime {
    std::filesystem::path bin;  // the engine folder, as its source gave it
    std::string version;
    std::string channel;
    bool bundled = false;  // the program folder
    bool managed = false;  // installed by the hub under the versions folder
    bool ready = false;    // every required engine file is there
    bool isDefault = false;
    bool projectCover = false;  // the editor can render project covers
};

// The folder as KorvelRuntime.json describes it, with its readiness; the flags of the source
// stay unset.
Runtime readRuntime(const std::filesystem::path& folder);

}  // namespace hub

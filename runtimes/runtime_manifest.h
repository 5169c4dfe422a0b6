// The manifest of an engine package (korvel-runtime-v1): the files of the engine folder with
// their sizes and digests, checked, and the folders that hold them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace hub {

struct RuntimeFile {
    std::filesystem::path path;  // relative, forward slashes, as checkRuntimePath gives it
    std::string sha256;
    std::uint64_t bytes = 0;
};

struct RuntimeManifest {
    std::vector<RuntimeFile> files;  // in manifest order
    // Every ancestor folder of every file, compared element by element, so a folder comes
    // before the folders inside it.
    std::set<std::filesystem::path> folders;
    std::uint64_t totalBytes = 0;
};

// The entries every engine holds, in the order they are looked for.
std::array<std::string, 7> requiredRuntimeFiles();

// Checks the manifest of a package of the expected version.
RuntimeManifest parseRuntimeManifest(const korvel::Json& manifest, std::string_view expectedVersion);

}  // namespace hub

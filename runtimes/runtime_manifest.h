// The manifest of an engine package (korvel-runtime-v1): the files of the engine folder with
// their sizes and digests, checked, and the folders that hold them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "runtimes/runtime_folders.h"

namespace hub {

struct RuntimeFile {
    // Relative, forward slashes, as checkRuntimePath gives it; text, as a path object of a deep
    // path costs a block for each of its elements.
    std::string path;
    std::string sha256;
    std::uint64_t bytes = 0;
};

struct RuntimeManifest {
    std::vector<RuntimeFile> files;  // in manifest order
    RuntimeFolders folders;          // every ancestor folder of every file
    std::uint64_t totalBytes = 0;
};

// The entries every engine holds, in the order they are looked for.
std::array<std::string, 7> requiredRuntimeFiles();

// Checks the manifest of a package of the expected version.
RuntimeManifest parseRuntimeManifest(const korvel::Json& manifest, std::string_view expectedVersion);

}  // namespace hub

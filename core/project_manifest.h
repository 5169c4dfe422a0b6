// Finding a project manifest and reading its head: the magic word, format number and name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace hub {

inline constexpr std::size_t kManifestLimit = 65536;

struct ManifestHead {
    std::int64_t format = 0;
    std::string name;
};

// The manifest a path stands for (see projectFile), with its status (links followed).
struct ManifestPath {
    std::filesystem::path file;
    std::filesystem::file_status status;
};
ManifestPath locateManifest(const std::filesystem::path& path);

// Reads the first four tokens the way a text stream does: korvel-project, a format of at least
// 2, the word name and a quoted name; throws "Invalid project manifest: " + path otherwise.
ManifestHead parseManifestHead(const std::string& text, const std::filesystem::path& manifest);

}  // namespace hub

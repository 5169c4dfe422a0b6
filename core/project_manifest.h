// The head of a project manifest: its magic word, format number and project name.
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

// Reads the first four tokens the way a text stream does: korvel-project, a format of at least
// 2, the word name and a quoted name; throws "Invalid project manifest: " + path otherwise.
ManifestHead parseManifestHead(const std::string& text, const std::filesystem::path& manifest);

}  // namespace hub

// Whole asset files (fonts, images, shaders) read into memory.
#pragma once

#include <filesystem>
#include <vector>

namespace korvel {

// The file's bytes; an empty file, one of 2 GiB or more, or a failed read throws runtime_error.
std::vector<unsigned char> readAssetFile(const std::filesystem::path& path);

}  // namespace korvel

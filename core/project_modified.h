// When a project was last changed, judged by the write times of the files the editor keeps.
#pragma once

#include <cstdint>
#include <filesystem>

namespace hub {

// Seconds since 1970 of the newest write among the manifest, Input.actions and the entries of
// the asset folders of the manifest's format; 0 when none can be read. Links are neither
// counted nor entered.
std::int64_t projectModified(const std::filesystem::path& manifest, std::int64_t format);

}  // namespace hub

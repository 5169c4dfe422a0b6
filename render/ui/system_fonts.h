// The system's font files as fontconfig lists them (FONTCONFIG_FILE chooses the configuration).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace korvel {

// Every font file of the configuration, sorted, each once.
std::vector<std::filesystem::path> systemFontFiles();

// The listed file whose name (without its folder) matches, ignoring ASCII case.
std::optional<std::filesystem::path> findSystemFont(std::string_view fileName);

// fontconfig's best file for a family ("sans-serif") in regular or bold weight.
std::optional<std::filesystem::path> bestSystemFont(const char* family, bool bold);

}  // namespace korvel

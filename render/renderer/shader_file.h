// Reading a compiled SPIR-V shader file of the hub's assets, with its size and header checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace korvel {

// The file's 32-bit words. Throws std::runtime_error "Bad or missing shader <path>" unless it
// opens and holds 20 to 16 MiB bytes in whole words, "Shader read failed" when reading stops
// short, and "Invalid SPIR-V header: <path>" for a wrong magic number or a non-zero schema.
std::vector<uint32_t> readShaderFile(const std::filesystem::path& path);

}  // namespace korvel

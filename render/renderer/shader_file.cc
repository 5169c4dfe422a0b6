/*
 * Loads a whole shader into memory, refusing a file by its size before allocating for it and by
 * its header after reading it.
 */
#include "render/renderer/shader_file.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace korvel {
namespace {

constexpr std::uintmax_t smallestShader = 20;  // the five header words
constexpr std::uintmax_t largestShader = 16u << 20;
constexpr uint32_t spirvMagic = 0x07230203;

}  // namespace

std::vector<uint32_t> readShaderFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(path, error);
    // Anything but a regular file counts as 0 bytes and so fails the size test; error collects
    // failures that would otherwise throw their own exception.
    const std::uintmax_t size = regular ? std::filesystem::file_size(path, error) : 0;
    if (!file || !regular || error || size < smallestShader || size > largestShader || size % 4 != 0)
        throw std::runtime_error("Bad or missing shader " + path.string());
    std::vector<uint32_t> words(size / 4);
    if (!file.read(reinterpret_cast<char*>(words.data()), static_cast<std::streamsize>(size)))
        throw std::runtime_error("Shader read failed");
    // The size test guarantees five words, so words[4] exists.
    if (words[0] != spirvMagic || words[4] != 0) throw std::runtime_error("Invalid SPIR-V header: " + path.string());
    return words;
}

}  // namespace korvel

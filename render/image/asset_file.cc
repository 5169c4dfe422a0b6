/*
 * Measures a file by seeking to its end, then reads it in one call into a vector of that size.
 */
#include "render/image/asset_file.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "core/text.h"

namespace korvel {

std::vector<unsigned char> readAssetFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + pathToUtf8(path));
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // An undeterminable size (-1) counts as too large.
    if (size < 1 || size > INT32_MAX) throw std::runtime_error("Empty file or file too large");
    in.seekg(0, std::ios::beg);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // If the file shrank since it was measured, the read stops early and sets the fail bit, so no
    // partly filled vector is returned.
    if (!in.good()) throw std::runtime_error("Incomplete asset read");
    return bytes;
}

}  // namespace korvel

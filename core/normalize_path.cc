#include "core/normalize_path.h"

#include <stdexcept>

namespace hub {

std::filesystem::path normalizePath(const std::filesystem::path& path) {
    if (path.empty()) {
        throw std::runtime_error("Choose a directory or file");
    }
    return lexicalPath(std::filesystem::absolute(path));
}

std::filesystem::path lexicalPath(const std::filesystem::path& path) {
    std::filesystem::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

}  // namespace hub

#include "core/text.h"

#include "core/utf8.h"

#include <stdexcept>
#include <system_error>

namespace korvel {

std::filesystem::path fromUtf8(std::string_view text) {
    if (text.find('\0') != std::string_view::npos || !isValidUtf8(text)) {
        throw std::runtime_error("Invalid UTF-8 path");
    }
    return std::filesystem::path(std::string(text));
}

std::string toUtf8(const std::filesystem::path& path) {
    if (!isValidUtf8(path.native())) throw std::system_error(std::make_error_code(std::errc::illegal_byte_sequence));
    return path.native();
}

std::string pathToUtf8(const std::filesystem::path& path) { return toUtf8(path); }

}  // namespace korvel

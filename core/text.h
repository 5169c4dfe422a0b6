// The crossings between UTF-8 text and file-system paths, and UTF-16 lengths of UTF-8 text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvel {

// Refuses a NUL byte and invalid UTF-8 with "Invalid UTF-8 path"; the empty text is the empty path.
std::filesystem::path fromUtf8(std::string_view text);

// Refuses path bytes that are not UTF-8 with std::system_error (EILSEQ).
std::string toUtf8(const std::filesystem::path& path);
std::string pathToUtf8(const std::filesystem::path& path);

// The count of UTF-16 code units that valid UTF-8 text takes: one per code point, two above
// U+FFFF. Limits stated in UTF-16 units are held against this.
std::size_t utf16Length(std::string_view text);

}  // namespace korvel

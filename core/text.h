// The crossings between UTF-8 text and file-system paths.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvel {

// Refuses a NUL byte and invalid UTF-8 with "Invalid UTF-8 path"; the empty text is the empty path.
std::filesystem::path fromUtf8(std::string_view text);
// Whether fromUtf8 takes the text.
bool isPathText(std::string_view text);

// Refuses path bytes that are not UTF-8 with std::system_error (EILSEQ).
std::string toUtf8(const std::filesystem::path& path);
std::string pathToUtf8(const std::filesystem::path& path);

// The path bytes for a message: UTF-8 as it stands, each byte that is not part of a valid
// sequence written as \xHH (upper-case hexadecimal), so that any name can be shown.
std::string displayText(const std::filesystem::path& path);

// The text as it can be shown: UTF-8 passes, while control bytes, bytes outside UTF-8 and the
// backslash become \xHH (upper-case hex). Different texts never look the same, so a shown
// name stands for exactly one stored text.
std::string escapedText(std::string_view text);

// The text as it may reach a terminal: UTF-8 and line feeds pass, while control characters
// (C0, DEL, C1) and bytes outside UTF-8 become \xHH, so no text can send control sequences.
std::string terminalText(std::string_view text);

}  // namespace korvel

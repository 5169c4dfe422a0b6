#include "core/text.h"

#include "core/utf8.h"

#include <stdexcept>
#include <system_error>

namespace korvel {

namespace {

// Valid UTF-8 as it stands, but for the sequences that `escaped` picks, whose bytes are written
// as \xHH (upper-case hexadecimal) like every byte that is not part of a valid sequence.
template <typename Escaped>
std::string hexEscaped(std::string_view bytes, Escaped escaped) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes.substr(at));
        if (length > 0 && !escaped(bytes.substr(at, length))) {
            text.append(bytes.substr(at, length));
            at += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        text += "\\x";
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

// C0 controls, DEL, and the C1 controls U+0080 to U+009F.
bool isControl(std::string_view sequence) {
    const auto first = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return first < 0x20 || first == 0x7F;
    return sequence.size() == 2 && first == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}

}  // namespace

bool isPathText(std::string_view text) { return text.find('\0') == std::string_view::npos && isValidUtf8(text); }

std::filesystem::path fromUtf8(std::string_view text) {
    if (!isPathText(text)) {
        throw std::runtime_error("Invalid UTF-8 path");
    }
    return std::filesystem::path(std::string(text));
}

std::string toUtf8(const std::filesystem::path& path) {
    if (!isValidUtf8(path.native())) throw std::system_error(std::make_error_code(std::errc::illegal_byte_sequence));
    return path.native();
}

std::string pathToUtf8(const std::filesystem::path& path) { return toUtf8(path); }

std::string displayText(const std::filesystem::path& path) {
    return hexEscaped(path.native(), [](std::string_view) { return false; });
}

std::string escapedText(std::string_view text) {
    return hexEscaped(text, [](std::string_view sequence) {
        return sequence.size() == 1 && (isControl(sequence) || sequence[0] == '\\');
    });
}

std::string terminalText(std::string_view text) {
    return hexEscaped(text, [](std::string_view sequence) { return sequence != "\n" && isControl(sequence); });
}

}  // namespace korvel

/*
 * Decides whether the text of a package path may become a file path. checkRuntimePath first tests
 * the text as a whole, then cuts it at the slashes and puts each element, in lower case, through
 * the helpers. The helpers compare with lower-case names and depend on that conversion. The
 * returned path keeps the original case.
 */
#include "runtimes/runtime_path.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "core/ascii.h"
#include "platform/names.h"
#include "runtimes/install_files.h"

namespace hub {

using korvel::asciiLower;

namespace {

constexpr std::size_t kPathLimit = 512;
constexpr std::size_t kElementLimit = 255;

// The hub's own programs and files, in their Windows and Linux names.
bool isHubEntry(std::string_view element) {
    using korvel::names::Program;
    for (Program program : {Program::Cli, Program::Hub, Program::Mcp}) {
        if (element == asciiLower(korvel::names::fileName(program)) ||
            element == asciiLower(korvel::names::windowsName(program))) {
            return true;
        }
    }
    constexpr std::array<std::string_view, 8> kOthers = {
        "hub-assets",         "korvelhub.json", "korvelassets.exe",      "korvelassets",
        "korvellauncher.exe", "korvellauncher", "korvelhublauncher.exe", "korvelhublauncher",
    };
    // The suffix test refuses a .vsix element under any name and at any depth, not just at the
    // top.
    return std::find(kOthers.begin(), kOthers.end(), element) != kOthers.end() || element.ends_with(".vsix");
}

// Windows device names, refused so that packages stay portable.
bool isReservedStem(std::string_view element) {
    // Only the part before the first dot counts, so "nul.tar.gz" is refused like "nul", and "con
    // .txt" becomes "con" once its trailing space is gone.
    std::string stem(element.substr(0, element.find('.')));
    while (stem.ends_with(' ')) {
        stem.pop_back();
    }
    // Superscript one, two and three take two bytes each in UTF-8. Any of them becomes "1", which
    // brings the stem to the four bytes tested below.
    for (std::string_view superscript : {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"}) {
        if (stem.ends_with(superscript)) {
            stem.replace(stem.size() - superscript.size(), superscript.size(), "1");
        }
    }
    if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") {
        return true;
    }
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '0' && stem[3] <= '9';
}

// Refusing a leading dot also refuses "." and "..", so no element can climb out of the folder. The
// unsigned parameter matters: as signed char, UTF-8 bytes from 0x80 up would be negative and count
// as control characters.
bool isSafeElement(std::string_view element) {
    return !element.empty() && element.size() <= kElementLimit && !element.starts_with('.') &&
           !element.starts_with(' ') && !element.ends_with('.') && !element.ends_with(' ') &&
           std::none_of(element.begin(), element.end(), [](unsigned char c) { return c < 0x20; });
}

}  // namespace

std::filesystem::path checkRuntimePath(std::string_view text, bool hubEntriesAllowed) {
    require(!text.empty() && text.size() <= kPathLimit && !text.starts_with('/') && !text.ends_with('/') &&
                text.find("//") == std::string_view::npos && text.find_first_of("\\:*?\"<>|") == std::string_view::npos,
            "Invalid runtime path");
    std::filesystem::path path = utf8Path(text);
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        // For "bin/tool" the rounds see "bin", then "tool"; without a slash, substr takes all that
        // is left.
        const std::string element = asciiLower(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (!isSafeElement(element)) {
            throw std::runtime_error("Unsafe runtime path: " + std::string(text));
        }
        if (!hubEntriesAllowed && isHubEntry(element)) {
            throw std::runtime_error("Unexpected Engine entry: " + std::string(text));
        }
        if (isReservedStem(element)) {
            throw std::runtime_error("Reserved runtime path: " + std::string(text));
        }
    }
    return path;
}

}  // namespace hub

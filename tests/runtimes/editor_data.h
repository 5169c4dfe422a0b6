// Files of the engine's editor as it writes them into its folder, in their exact formats.
#pragma once

#include <string>

#include "core/sha256.h"
#include "runtimes/editor_files.h"

namespace korvel::testing {

inline const std::string kLayout =
    "korvel-workspace 3\nviewport 0 0 800 600\nguides 1 4\ncollisions 1 x\nlibrary 1 open\ncollaboration 1 1 0 1\n";

inline std::string screenshot(std::size_t size = 100) {
    std::string bytes(hub::kScreenshotHead);
    bytes.resize(size - hub::kScreenshotTail.size(), 'p');
    return bytes + std::string(hub::kScreenshotTail);
}

inline std::string preview(const std::string& key, const std::string& payload) {
    return "KorvelPreview-1\n" + key + sha256Hex(payload) + payload;
}

inline std::string recentList(int lines, const std::string& extension = ".KorvelProj") {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "/home/user/Game" + std::to_string(i) + "/Game" + extension + "\n";
    return text;
}

}  // namespace korvel::testing

#include <stdexcept>
#include <utility>

#include "core/normalize_path.h"
#include "core/project.h"
#include "core/project_manifest.h"
#include "core/version.h"

namespace hub {

namespace fs = std::filesystem;

fs::path projectFile(const fs::path& path) {
    fs::path file = normalizePath(path);
    if (fs::is_directory(fs::status(file))) {
        file /= kManifestName;
    }
    return file;
}

ManifestPath locateManifest(const fs::path& path) {
    // The folder test's status is the manifest's own unless the path was a folder.
    ManifestPath found;
    found.file = normalizePath(path);
    found.status = fs::status(found.file);
    if (fs::is_directory(found.status)) {
        found.file /= kManifestName;
        found.status = fs::status(found.file);
    }
    return found;
}

std::string parsePinnedVersion(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.size() > 2 && text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    } else if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    if (!isValidVersion(text)) {
        throw std::invalid_argument("Expected one exact engine version in KorvelVersion.txt");
    }
    return std::string(text);
}

}  // namespace hub

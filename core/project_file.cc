#include <stdexcept>

#include "core/normalize_path.h"
#include "core/project.h"
#include "core/project_manifest.h"
#include "core/version.h"

namespace hub {

namespace fs = std::filesystem;

ManifestPath locateManifest(const fs::path& path) {
    ManifestPath manifest{.file = normalizePath(path), .status = {}};
    manifest.status = fs::status(manifest.file);
    if (fs::is_directory(manifest.status)) {
        manifest.file /= kManifestName;
        manifest.status = fs::status(manifest.file);
    }
    return manifest;
}

fs::path projectFile(const fs::path& path) { return locateManifest(path).file; }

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

#include "core/hub_home.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_checks.h"
#include "core/json.h"
#include "core/storage_names.h"
#include "core/text.h"
#include "platform/paths.h"
#include "platform/volume.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

// Names that would not survive on the file systems a storage folder may be carried to.
bool isPortableName(std::string_view name) {
    return !name.ends_with(' ') && !name.ends_with('.') &&
           name.find_first_of(":*?\"<>|\r\n\\") == std::string_view::npos;
}

// Links above the folder (such as /home pointing elsewhere) are resolved once here; the caller
// then refuses any link that remains.
fs::path resolveExistingPart(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    if (error) {
        throw std::runtime_error("Cannot access Hub storage: " + korvel::toUtf8(path));
    }
    return resolved;
}

// The path resolved, on a local drive, and every folder of it that exists an ordinary folder.
fs::path checkedLocalFolder(const fs::path& path) {
    const fs::path resolved = resolveExistingPart(path);
    if (!korvel::platform::isOnLocalDrive(resolved)) {
        throw std::runtime_error("Hub storage requires an available local drive");
    }
    fs::path prefix = resolved.root_path();
    for (const fs::path& component : resolved.relative_path()) {
        prefix /= component;
        checkOrdinaryPath(prefix, true);
    }
    return resolved;
}

fs::path belowRoot(const fs::path& path) {
    fs::path result = "/";
    for (const fs::path& component : path.relative_path()) {
        const std::string& name = component.native();
        if (name.empty() || name == ".") {
            continue;
        }
        if (!isPortableName(name)) {
            // What comes before the bad name is checked first, as a walk in order would.
            checkedLocalFolder(result);
            throw std::runtime_error("Invalid Hub storage folder");
        }
        result /= component;
    }
    if (!result.has_relative_path()) {
        throw std::runtime_error("Choose a folder below the drive root");
    }
    return result;
}

}  // namespace

fs::path validateHubFolder(const fs::path& path) {
    if (!path.is_absolute() || !path.has_relative_path()) {
        throw std::runtime_error("Use an absolute local folder for Hub storage");
    }
    const fs::path resolved = checkedLocalFolder(belowRoot(path));
    if (!resolved.has_relative_path()) {
        throw std::runtime_error("Choose a folder below the drive root");
    }
    return resolved;
}

fs::path defaultHubHome() {
    const std::optional<fs::path> data = korvel::platform::dataHome();
    if (!data) {
        throw std::runtime_error("Cannot find local application data");
    }
    return validateHubFolder(*data / "Korvel" / "Hub");
}

bool hubHomeOverridden() {
    const char* value = std::getenv("KORVEL_HUB_HOME");
    return value != nullptr && value[0] != '\0';
}

fs::path hubHome() {
    if (hubHomeOverridden()) {
        return validateHubFolder(korvel::fromUtf8(std::getenv("KORVEL_HUB_HOME")));
    }
    const fs::path home = defaultHubHome();
    const fs::path pointer = home.parent_path() / kStoragePointerName;
    if (!checkOrdinaryPath(pointer, false)) {
        return home;
    }
    const korvel::Json settings = korvel::Json::parse(readFileLimited(pointer, kStoragePointerLimit));
    if (settings.getInt("schema", 0) != 1) {
        throw std::runtime_error("Unsupported Hub storage settings. Run korvel storage --default");
    }
    const std::string moved = settings.getString("home", "");
    if (moved.empty()) {
        return home;
    }
    const fs::path folder = validateHubFolder(korvel::fromUtf8(moved));
    if (checkOrdinaryPath(folder, true) && checkOrdinaryPath(folder / kSettingsFileName, false)) {
        return folder;
    }
    throw std::runtime_error("Hub storage is unavailable. Reconnect it or run korvel storage --default");
}

fs::path editorDir(const fs::path& home) { return validateHubFolder(home / kEditorFolderName); }

}  // namespace hub

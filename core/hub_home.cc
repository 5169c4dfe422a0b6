#include "core/hub_home.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/existing_part.h"
#include "core/file_checks.h"
#include "core/json.h"
#include "core/normalize_path.h"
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

// Links up to a folder the user gives (such as /home pointing elsewhere) are resolved once,
// where it enters; a link that leads nowhere is reported as the walk below reports a link.
fs::path resolvedRoot(const fs::path& path) {
    const ResolvedPath resolved = resolveExistingPart(path);
    if (resolved.stop != ResolvedPath::Stop::None) {
        checkOrdinaryPath(resolved.path, true);
        throw std::runtime_error("Cannot access Hub storage: " + korvel::toUtf8(resolved.path));
    }
    return resolved.path;
}

// On a local drive, and every folder of it that exists an ordinary folder; with resolve set, the
// links of its existing part are resolved first.
fs::path checkedLocalFolder(const fs::path& path, bool resolve) {
    const fs::path folder = resolve ? resolvedRoot(path) : path;
    if (!korvel::platform::isOnLocalDrive(folder)) {
        throw std::runtime_error("Hub storage requires an available local drive");
    }
    fs::path prefix = folder.root_path();
    for (const fs::path& component : folder.relative_path()) {
        prefix /= component;
        checkOrdinaryPath(prefix, true);
    }
    return folder;
}

fs::path belowRoot(const fs::path& path, bool resolve) {
    fs::path result = "/";
    for (const fs::path& component : path.relative_path()) {
        const std::string& name = component.native();
        if (name.empty() || name == ".") {
            continue;
        }
        if (!isPortableName(name)) {
            // What comes before the bad name is checked first, as a walk in order would.
            checkedLocalFolder(result, resolve);
            throw std::runtime_error("Invalid Hub storage folder");
        }
        result /= component;
    }
    if (!result.has_relative_path()) {
        throw std::runtime_error("Choose a folder below the drive root");
    }
    return result;
}

fs::path checkedHubFolder(const fs::path& path, bool resolve) {
    if (!path.is_absolute() || !path.has_relative_path()) {
        throw std::runtime_error("Use an absolute local folder for Hub storage");
    }
    const fs::path folder = checkedLocalFolder(belowRoot(path, resolve), resolve);
    if (!folder.has_relative_path()) {
        throw std::runtime_error("Choose a folder below the drive root");
    }
    return folder;
}

fs::path dataFolder() {
    const std::optional<fs::path> data = korvel::platform::dataHome();
    if (!data) {
        throw std::runtime_error("Cannot find local application data");
    }
    return *data;
}

fs::path storageFolderIn(const fs::path& data) { return data / "Korvel" / "Hub"; }

}  // namespace

fs::path validateHubFolder(const fs::path& path) { return checkedHubFolder(path, true); }

fs::path defaultHubHome() {
    // The data folder is where the default storage folder enters; Korvel and Hub lie below it.
    const fs::path data = dataFolder();
    return checkedHubFolder(storageFolderIn(data.is_absolute() ? resolvedRoot(data) : data), false);
}

fs::path spelledDefaultHubHome() { return lexicalPath(storageFolderIn(dataFolder())); }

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

fs::path editorDir(const fs::path& home) { return checkedHubFolder(home / kEditorFolderName, false); }

}  // namespace hub

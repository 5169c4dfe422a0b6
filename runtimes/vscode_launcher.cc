/*
 * Keeps the launcher's path as UTF-8 text in a one-value settings file; saveLauncher asks
 * launcherSettingPath where that file is and takes an empty path as nowhere to save.
 */
#include "runtimes/vscode_launcher.h"

#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/atomic_file.h"
#include "core/text.h"
#include "platform/paths.h"

namespace studio::vscode {

namespace fs = std::filesystem;

fs::path launcherSettingPath() {
    const std::optional<fs::path> base = korvel::platform::dataHome();
    if (!base || !base->is_absolute()) {
        return {};
    }
    return *base / "Korvel" / "VSCodeLauncher.txt";
}

void saveLauncher(const fs::path& launcher) {
    const fs::path file = launcherSettingPath();
    std::error_code ignored;
    if (file.empty() || !launcher.is_absolute() || !fs::is_regular_file(launcher, ignored)) {
        return;
    }
    const std::string text = korvel::toUtf8(launcher);
    // The first save has to create the folder; a failure here throws filesystem_error, which is
    // also a std::runtime_error.
    fs::create_directories(file.parent_path());
    const std::optional<hub::WriteStep> failed = hub::tryWriteFileAtomic(file, text, hub::WriteMode::Replace);
    // An empty result means success and equals no step, so it passes both checks.
    if (failed == hub::WriteStep::Create) {
        throw std::runtime_error("Cannot create Korvel launcher settings");
    }
    if (failed) {
        throw std::runtime_error("Cannot save Korvel launcher settings");
    }
}

}  // namespace studio::vscode

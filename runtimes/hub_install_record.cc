#include "runtimes/hub_install_record.h"

#include <stdexcept>

#include "core/atomic_file.h"
#include "core/install_layout.h"
#include "core/json.h"
#include "core/version.h"
#include "platform/files.h"
#include "platform/lock.h"
#include "platform/paths.h"
#include "runtimes/install_files.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

std::optional<fs::path> hubInstallRecordPath() {
    const std::optional<fs::path> data = platform::dataHome();
    if (!data) return std::nullopt;
    return *data / "Korvel" / "HubInstall.json";
}

std::optional<HubInstallRecord> readHubInstallRecord() {
    const std::optional<fs::path> path = hubInstallRecordPath();
    if (!path) return std::nullopt;
    try {
        const korvel::Json record = korvel::Json::parse(readSmallFile(*path));
        if (record.getInt("schema", 0) != 1) return std::nullopt;
        return HubInstallRecord{record.getString("appPath", ""), record.getString("displayVersion", "")};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void writeHubInstallRecord(const HubInstallRecord& record) {
    const std::optional<fs::path> path = hubInstallRecordPath();
    require(path.has_value(), "Korvel Hub installation failed");
    ensureLocalFolder(path->parent_path(), true);
    const korvel::Json text{{"schema", 1}, {"appPath", record.appPath.native()}, {"displayVersion", record.displayVersion}};
    writeFileAtomic(*path, text.dump() + "\n", WriteMode::Replace);
}

namespace {

// Writes the record an update stopped before, unless an installer is at work (it writes its own)
// or current.txt changed meanwhile. A record that cannot be written stays for the next start or
// the next update to finish.
void finishRecord(const fs::path& app, std::string_view runningVersion) noexcept {
    try {
        const std::optional<platform::Handle> lock = platform::tryNamedLock(kHubInstallerLock);
        if (lock && readCurrentVersion(app) == runningVersion) {
            writeHubInstallRecord({app, std::string(runningVersion)});
        }
    } catch (const std::exception&) {
    }
}

}  // namespace

fs::path findInstalledHub(const fs::path& runningProgram, std::string_view runningVersion) {
    const char* elsewhere = "Open the installed Korvel Hub to update";
    const std::optional<HubInstallRecord> record = readHubInstallRecord();
    // An update stopped between current.txt and the record leaves the record of the version it
    // replaced, which is older than the one current.txt names.
    require(record && record->appPath.is_absolute() &&
                (record->displayVersion == runningVersion ||
                 (isValidVersion(record->displayVersion) && isValidVersion(runningVersion) &&
                  versionLess(record->displayVersion, runningVersion))),
            elsewhere);
    const fs::path& app = record->appPath;
    require(platform::entryKind(app / "korvel.portable") == platform::EntryKind::Missing, elsewhere);
    const fs::path current = currentVersionDir(app);
    require(current.filename() == runningVersion && installRoot(current) == app &&
                runningProgram == current / "KorvelHub" && platform::isWritableFolder(app) &&
                platform::isWritableFolder(app / "versions"),
            elsewhere);
    if (record->displayVersion != runningVersion) finishRecord(app, runningVersion);
    return app;
}

}  // namespace hub

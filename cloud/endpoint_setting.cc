// The Cloud server setting file shared with the other programs and the engine's editor.
#include <stdexcept>
#include <string>
#include <system_error>

#include "cloud/endpoint.h"
#include "core/atomic_file.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace korvel::cloud {

namespace fs = std::filesystem;

namespace {

// In bytes. The longest origin parseServerUrl builds has 8 for the scheme, 253 for the host and 6
// for the port, 267 in all, so what setServer writes fits when it is read back.
constexpr std::uint64_t kSettingLimit = 512;

}  // namespace

fs::path settingsFile() {
    std::optional<fs::path> data = platform::dataHome();
    if (!data || !data->is_absolute()) throw std::runtime_error("Cannot locate local application data");
    fs::path folder = *data / "Korvel";
    platform::EntryKind kind;
    try {
        kind = platform::entryKind(folder);
    } catch (const std::system_error&) {
        throw std::runtime_error("Invalid Korvel settings directory");
    }
    // A missing folder passes, because setServer creates it before writing and readServerSetting
    // treats a missing file as the default server.
    if (kind != platform::EntryKind::Missing && kind != platform::EntryKind::Folder) {
        throw std::runtime_error("Invalid Korvel settings directory");
    }
    return folder / "CloudOrigin.txt";
}

std::string readServerSetting() {
    platform::OpenedFile opened = platform::openWithoutFollowing(settingsFile());
    using Failure = platform::OpenedFile::Failure;
    if (opened.failure == Failure::Missing) return KORVEL_CLOUD_DEFAULT_ORIGIN;
    if (opened.failure == Failure::Link) throw std::runtime_error("Invalid Korvel Cloud server setting");
    if (opened.failure != Failure::None) throw std::runtime_error("Cannot read the Korvel Cloud server setting");
    // The status is asked of the opened file and not of the path, so the checks and the read
    // concern the same file even if the path is replaced in between.
    std::optional<platform::FileStatus> status = platform::fileStatus(opened.file);
    if (!status || !status->regular || status->links != 1 || status->size < 1 || status->size > kSettingLimit) {
        throw std::runtime_error("Invalid Korvel Cloud server setting");
    }
    // The size is already known to be 1 to 512 here. Nothing is trimmed from the content: a line
    // break at the end reaches parseServerUrl and is refused there.
    std::string bytes(status->size, '\0');
    if (!platform::readExactly(opened.file, bytes.data(), bytes.size())) {
        throw std::runtime_error("Cannot read the Korvel Cloud server setting");
    }
    return bytes;
}

// The environment variable wins, and the setting file is not even opened when it is set. Both
// sources pass through parseServerUrl, so expectedOrigin must be in the same normal form to match.
Endpoint endpoint(std::string_view expectedOrigin) {
    std::string value = readEnv("KORVEL_CLOUD_URL");
    if (value.empty()) value = readServerSetting();
    Endpoint ep = parseServerUrl(std::move(value));
    if (!expectedOrigin.empty() && expectedOrigin != ep.origin) {
        throw std::runtime_error("Korvel Cloud server changed. Retry the operation.");
    }
    return ep;
}

std::string serverUrl() { return endpoint("").origin; }

void setServer(std::string_view url) {
    // A choice saved now would have no effect, as endpoint reads the variable before the file.
    if (serverOverridden()) throw std::runtime_error("Unset KORVEL_CLOUD_URL before changing the server");
    const fs::path file = settingsFile();
    if (url.empty()) {
        std::error_code error;
        fs::remove(file, error);
        // A file that is not there means the default server is already in force, so that counts as
        // success.
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
            throw std::runtime_error("Cannot reset the Korvel Cloud server");
        }
        return;
    }
    // Parsed before a folder or file is touched, so a bad address leaves the earlier setting as it
    // was.
    const std::string origin = parseServerUrl(std::string(url)).origin;
    fs::create_directories(file.parent_path());
    const std::optional<hub::WriteStep> failed = hub::tryWriteFileAtomic(file, origin, hub::WriteMode::Replace);
    if (failed == hub::WriteStep::Create) throw std::runtime_error("Cannot create Korvel Cloud settings");
    if (failed) throw std::runtime_error("Cannot save the Korvel Cloud server");
}

}  // namespace korvel::cloud

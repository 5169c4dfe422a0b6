/*
 * Derives the user's folders from environment variables and the user id, and the program's path
 * from /proc. The lookups create nothing; runtimeFolder alone makes a folder, and checks it before
 * returning it.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace korvel::platform {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // A relative value would change meaning with the working folder, so it counts as unset, as
    // does an empty one.
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return fs::path(value);
}

// Creates the folder when missing and insists that it is a private folder of ours.
void ensurePrivateFolder(const fs::path& folder) {
    // Makes the last element only, so a missing parent throws. EEXIST also comes back for a file
    // or link of that name, which the checks below refuse.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw std::system_error(errno, std::generic_category(), "mkdir " + folder.string());
    }
    struct stat info {};
    // stat would follow a link and judge its target instead of the entry itself.
    if (::lstat(folder.c_str(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "lstat " + folder.string());
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        throw std::system_error(std::make_error_code(std::errc::permission_denied),
                                "Not a private folder: " + folder.string());
    }
}

// True for a folder as the login manager makes a user's runtime folder: ours, mode 0700, no link.
bool isLoginRuntimeFolder(const fs::path& folder) {
    struct stat info {};
    // The mask includes the setuid, setgid and sticky bits, so 01700 fails just as 0750 does.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 07777) == 0700;
}

}  // namespace

std::optional<fs::path> dataHome() {
    if (std::optional<fs::path> data = absoluteVariable("XDG_DATA_HOME")) {
        return data;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return std::nullopt;
    }
    return fs::path(home) / ".local" / "share";
}

std::optional<fs::path> executablePath() {
    constexpr std::size_t kBufferSize = 32768;
    std::vector<char> buffer(kBufferSize);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without an error, so a full buffer may hold only part of it: 32767
    // bytes are accepted, 32768 are not.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return std::nullopt;
    }
    return fs::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

fs::path runtimeFolderUnder(const fs::path& loginRoot) {
    if (std::optional<fs::path> runtime = absoluteVariable("XDG_RUNTIME_DIR")) {
        return *runtime / "korvel";
    }
    const std::string uid = std::to_string(::getuid());
    // With /run/user and user 1000 this tries /run/user/1000, then falls back to /tmp/korvel-1000.
    if (const fs::path login = loginRoot / uid; isLoginRuntimeFolder(login)) {
        return login / "korvel";
    }
    return fs::path("/tmp") / ("korvel-" + uid);
}

fs::path runtimeFolder() {
    const fs::path folder = runtimeFolderUnder("/run/user");
    ensurePrivateFolder(folder);
    return folder;
}

}  // namespace korvel::platform

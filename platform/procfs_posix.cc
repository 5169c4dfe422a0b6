#include "platform/procfs.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvel::platform {

namespace fs = std::filesystem;

namespace {

// Identity of the file a /proc link stands for; the link is followed on purpose.
bool linkNamesOneOf(const fs::path& link, const std::vector<FileIdentity>& files) {
    struct stat info {};
    if (::stat(link.c_str(), &info) != 0) {
        return false;
    }
    return std::find(files.begin(), files.end(), FileIdentity{info.st_dev, info.st_ino}) != files.end();
}

bool processUses(const fs::path& process, const std::vector<FileIdentity>& files) {
    if (linkNamesOneOf(process / "exe", files)) {
        return true;
    }
    std::error_code error;
    for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end; fd.increment(error)) {
        if (linkNamesOneOf(fd->path(), files)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool anyProcessUses(const std::vector<FileIdentity>& files) {
    std::error_code error;
    fs::directory_iterator entry("/proc", error);
    if (error) {
        return true;  // nothing can be ruled out
    }
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            processUses(entry->path(), files)) {
            return true;
        }
    }
    return false;
}

}  // namespace korvel::platform

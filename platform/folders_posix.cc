/*
 * Opens folders and walks their entries with getdents64, examining each by name relative to the
 * open folder. The walk continues from the handle's current position, so a second walk over the
 * same handle needs a rewind first. It takes a handle from openFolder; one from
 * openFolderForLookup cannot be listed.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace korvel::platform {

Handle openFolder(const std::filesystem::path& path) {
    return Handle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Handle openFolderForLookup(const std::filesystem::path& path, bool followLink) {
    return Handle(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
}

void visitPlainEntries(const Handle& folder, const std::function<void(const FolderEntry&)>& visit) {
    // Records are read straight from the kernel: a directory stream would add its own open and
    // status calls for every folder.
    alignas(struct dirent64) char buffer[16384];
    for (;;) {
        const ssize_t got = ::getdents64(folder.get(), buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        for (ssize_t offset = 0; offset < got;) {
            const auto* record = reinterpret_cast<const struct dirent64*>(buffer + offset);
            // Records differ in length, so d_reclen leads to the next one. Advancing before the
            // checks keeps continue from meeting the same record forever.
            offset += record->d_reclen;
            const char* name = record->d_name;
            struct stat info {};
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
                ::fstatat(folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode)) {
                continue;
            }
            visit({name, S_ISDIR(info.st_mode), static_cast<std::int64_t>(info.st_mtim.tv_sec)});
        }
    }
}

}  // namespace korvel::platform

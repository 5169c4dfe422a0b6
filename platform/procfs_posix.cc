/*
 * Walks the numbered folders of /proc and matches files by device and inode, not by path, so a
 * renamed or hard-linked file is still recognised. filesInUse gathers what the exe links, fd links
 * and maps lines of each process show into one sorted list; anyProcessUses looks at exe and fd
 * only and stops at the first match. runningProgramFiles keeps the link text instead. The walk is
 * no snapshot: processes start and end during it, and what cannot be read is skipped.
 */
#include "platform/procfs.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_reader.h"

namespace korvel::platform {

namespace fs = std::filesystem;

namespace {

// Identity of the file a /proc link stands for; the link is followed on purpose.
std::optional<FileIdentity> linkTarget(const fs::path& link) {
    struct stat info {};
    if (::stat(link.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Sockets and pipes behind fd links have a device and inode too, so they yield identities like
    // ordinary files.
    return FileIdentity{info.st_dev, info.st_ino};
}

bool linkNamesOneOf(const fs::path& link, const std::vector<FileIdentity>& files) {
    const std::optional<FileIdentity> target = linkTarget(link);
    return target && std::find(files.begin(), files.end(), *target) != files.end();
}

bool processUses(const fs::path& process, const std::vector<FileIdentity>& files) {
    if (linkNamesOneOf(process / "exe", files)) {
        return true;
    }
    std::error_code error;
    // When the fd folder cannot be opened, the iterator equals end and the process counts as not
    // using the files.
    for (fs::directory_iterator fd(process / "fd", error), end; !error && fd != end; fd.increment(error)) {
        if (linkNamesOneOf(fd->path(), files)) {
            return true;
        }
    }
    return false;
}

bool isProcessEntry(const fs::path& entry) {
    const std::string name = entry.filename().string();
    // /proc also lists entries such as "self" and "meminfo"; an all-digit name like "1234" is a
    // process.
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void addLinkTarget(const fs::path& link, std::vector<FileIdentity>& files) {
    if (const std::optional<FileIdentity> target = linkTarget(link)) {
        files.push_back(*target);
    }
}

// A /proc file whole; empty when it cannot be read (the process has ended).
std::string readProcFile(const fs::path& path) {
    std::string text;
    std::optional<FileReader> reader = FileReader::open(path);
    char piece[4096];
    // Files in /proc report size 0, so the text is read piece by piece until a count of 0; a
    // failed open or read ends the loop too, keeping what came before.
    for (std::optional<std::size_t> count; reader && (count = reader->read(piece, sizeof piece)) && *count > 0;) {
        text.append(piece, *count);
    }
    return text;
}

// Lines of /proc/PID/maps: "start-end perms offset major:minor inode path", numbers but the
// inode in hexadecimal; inode 0 marks memory without a file.
void addMappedFiles(const fs::path& maps, std::vector<FileIdentity>& files) {
    const std::string text = readProcFile(maps);
    for (std::size_t start = 0, end = 0; start < text.size(); start = end + 1) {
        // After a last line without a newline, find gives npos, end becomes the text size and
        // start moves past it, which ends the loop.
        end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long long inode = 0;
        // "7f00-7f10 r-xp 00000000 08:01 4711 /usr/bin/x" gives major 8, minor 1 and inode 4711.
        // Starred fields are skipped and not counted, so 3 means that all three numbers were read.
        if (std::sscanf(line.c_str(), "%*s %*s %*s %x:%x %llu", &major, &minor, &inode) == 3 && inode != 0) {
            files.push_back({makedev(major, minor), static_cast<ino_t>(inode)});
        }
    }
}

}  // namespace

std::optional<std::vector<FileIdentity>> filesInUse() {
    std::error_code error;
    fs::directory_iterator entry("/proc", error);
    if (error) {
        return std::nullopt;
    }
    std::vector<FileIdentity> files;
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        if (!isProcessEntry(entry->path())) {
            continue;
        }
        addLinkTarget(entry->path() / "exe", files);
        // Kept apart from `error`, so one process with an unreadable fd folder does not end the
        // walk over the others.
        std::error_code unreadable;
        for (fs::directory_iterator fd(entry->path() / "fd", unreadable), last; !unreadable && fd != last;
             fd.increment(unreadable)) {
            addLinkTarget(fd->path(), files);
        }
        addMappedFiles(entry->path() / "maps", files);
    }
    // unique drops equal neighbours only, so the sort must come first; a shared library is
    // typically found once per process and mapping.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

bool anyProcessUses(const std::vector<FileIdentity>& files) {
    std::error_code error;
    fs::directory_iterator entry("/proc", error);
    if (error) {
        return true;  // nothing can be ruled out
    }
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        if (isProcessEntry(entry->path()) && processUses(entry->path(), files)) {
            return true;
        }
    }
    return false;
}

std::vector<fs::path> runningProgramFiles() {
    std::vector<fs::path> programs;
    std::error_code error;
    fs::directory_iterator entry("/proc", error);
    // If /proc cannot be opened, the loop does not run and the list stays empty.
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        if (!isProcessEntry(entry->path())) {
            continue;
        }
        // Processes that end meanwhile or belong to others cannot be read; they are skipped.
        std::error_code unreadable;
        // The link is read, not resolved: for a program file deleted since it started, the kernel
        // adds " (deleted)" to the path.
        fs::path program = fs::read_symlink(entry->path() / "exe", unreadable);
        if (!unreadable) {
            programs.push_back(std::move(program));
        }
    }
    return programs;
}

}  // namespace korvel::platform

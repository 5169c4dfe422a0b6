/*
 * Climbs from a path to its nearest ancestor that stat can reach, asks statfs for that file
 * system's magic and checks it against a deny list, so an unlisted magic counts as local. FUSE has
 * one magic for many file systems; for it alone the mount's type name is looked up, by device
 * number, in the kernel's mount table.
 */
#include "platform/volume.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>

#include "platform/file_reader.h"

namespace korvel::platform {

namespace fs = std::filesystem;

namespace {

constexpr unsigned long kFuseMagic = 0x65735546;

// Network file systems and optical discs.
constexpr unsigned long kNonLocalMagics[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFE534D42,  // SMB2
    0xFF534D42,  // CIFS
    0x01021997,  // 9P
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x00C36400,  // Ceph
    0x73757245,  // Coda
    0x9660,      // ISO 9660
    0x15013346,  // UDF
};

// Compared as whole names; a FUSE type not listed here, the empty name included, counts as local.
constexpr std::string_view kRemoteFuseTypes[] = {"fuse.sshfs"};

// The whole mount table; read through a close-on-exec descriptor, unlike a stream's own open.
std::string mountTable() {
    std::string table;
    std::optional<FileReader> reader = FileReader::open("/proc/self/mountinfo");
    char buffer[4096];
    // A failed open leaves the table empty and a failed read ends it early; neither is reported.
    while (reader) {
        const std::optional<std::size_t> got = reader->read(buffer, sizeof buffer);
        if (!got || *got == 0) {
            break;
        }
        table.append(buffer, *got);
    }
    return table;
}

// The type name of the mount with this device number, from /proc/self/mountinfo.
std::string mountTypeOf(dev_t device) {
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::istringstream mounts(mountTable());
    std::string line;
    while (std::getline(mounts, line)) {
        // Fields: id, parent id, major:minor, root, mount point, options..., "-", type, source.
        std::size_t first = line.find(' ');
        std::size_t second = line.find(' ', first + 1);
        std::size_t third = line.find(' ', second + 1);
        if (third == std::string::npos || line.compare(second + 1, third - second - 1, wanted) != 0) {
            continue;
        }
        // The options before the separator vary in number, so the type is found by the dash and
        // not by counting fields: "36 25 0:52 / /mnt rw shared:1 - fuse.sshfs src rw" gives
        // "fuse.sshfs".
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos) {
            continue;
        }
        const std::size_t start = separator + 3;
        return line.substr(start, line.find(' ', start) - start);
    }
    return {};
}

}  // namespace

bool isLocalFileSystem(unsigned long magic, std::string_view mountType) {
    if (std::find(std::begin(kNonLocalMagics), std::end(kNonLocalMagics), magic) != std::end(kNonLocalMagics)) {
        return false;
    }
    if (magic == kFuseMagic) {
        return std::find(std::begin(kRemoteFuseTypes), std::end(kRemoteFuseTypes), mountType) ==
               std::end(kRemoteFuseTypes);
    }
    return true;
}

bool isOnLocalDrive(const fs::path& path) {
    fs::path existing = path;
    struct stat info {};
    while (::stat(existing.c_str(), &info) != 0) {
        // The root and the empty path have no parent left to try; without this check a failing
        // stat there would repeat forever.
        if (!existing.has_relative_path()) {
            return false;
        }
        existing = existing.parent_path();
    }
    struct statfs volume {};
    if (::statfs(existing.c_str(), &volume) != 0) {
        return false;
    }
    const auto magic = static_cast<unsigned long>(volume.f_type);
    return isLocalFileSystem(magic, magic == kFuseMagic ? mountTypeOf(info.st_dev) : std::string());
}

}  // namespace korvel::platform

/*
 * Wraps Linux calls that inspect, create, read, write, rename and remove entries. On an unexpected
 * error entryAttributes, and through it entryKind, throws; a failed system call elsewhere does
 * not. Reads and writes of contents repeat when a signal interrupts them. The durable renames
 * flush folders only, because a name is stored in its folder: contents that must survive as well
 * have to be flushed separately, with writeAllAndSync or syncFile.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/errno_posix.h"

namespace korvel::platform {

namespace fs = std::filesystem;

namespace {

EntryKind kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return EntryKind::Link;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    return S_ISREG(mode) ? EntryKind::File : EntryKind::Other;
}

}  // namespace

EntryAttributes entryAttributes(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            // The default value reads as Missing and not writable. ENOTDIR belongs here too: when
            // a is a file, a/b cannot exist.
            return {};
        }
        throw std::system_error(errno, std::generic_category(), "lstat " + path.string());
    }
    return {kindOf(info.st_mode), (info.st_mode & S_IWUSR) != 0};
}

EntryKind entryKind(const fs::path& path) { return entryAttributes(path).kind; }

std::optional<EntryStatus> entryStatusAt(const Handle& folder, const fs::path& name, bool followLink,
                                         std::error_code& error) {
    error.clear();
    struct stat info {};
    // With followLink, a link whose target is gone fails with ENOENT and so counts as Missing;
    // without it the same entry is a Link.
    if (::fstatat(folder ? folder.get() : AT_FDCWD, name.c_str(), &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return EntryStatus{};
        }
        error = lastError();
        return std::nullopt;
    }
    return EntryStatus{.kind = kindOf(info.st_mode),
                       .links = static_cast<std::uint64_t>(info.st_nlink),
                       .writeSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec),
                       .writeNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

bool isWritableFolder(const fs::path& path) noexcept { return ::access(path.c_str(), W_OK | X_OK) == 0; }

bool isExecutableRegularFile(const fs::path& path) noexcept {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

std::optional<FileIdentity> entryIdentity(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

Handle createExclusive(const fs::path& path, unsigned mode) {
    // O_CREAT with O_EXCL makes the check and the creation one step, so two processes cannot both
    // create the file.
    return Handle(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

bool writeAll(const Handle& file, std::string_view bytes) {
    // One logical write: the kernel may accept a large buffer in pieces.
    while (!bytes.empty()) {
        const ssize_t written = retryOnInterrupt([&] { return ::write(file.get(), bytes.data(), bytes.size()); });
        if (written < 0) {
            return false;
        }
        // The view moves past what was accepted: after 4096 of 10000 bytes, the next write starts
        // at byte 4096 with 5904 left.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool writeAllAndSync(const Handle& file, std::string_view bytes) { return writeAll(file, bytes) && syncFile(file); }

std::optional<std::size_t> readSome(const Handle& file, void* buffer, std::size_t size) {
    const ssize_t count = retryOnInterrupt([&] { return ::read(file.get(), buffer, size); });
    if (count < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(count);
}

namespace {

bool renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // A kernel or file system without the flag reports one of these two errors; any other, such as
    // EEXIST for a taken name, is the answer itself and stays in errno for lastError.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without RENAME_NOREPLACE still refuse an existing name for a hard link.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

bool syncFolder(const fs::path& folder) {
    // The parent of a bare name such as data.tmp is empty, and open refuses an empty path, so the
    // working folder is named outright.
    const fs::path name = folder.empty() ? fs::path(".") : folder;
    Handle handle(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return handle && ::fsync(handle.get()) == 0;
}

}  // namespace

// False can also mean that the rename took place and only the flush failed, so it does not prove
// that from still exists.
bool renameDurably(const fs::path& from, const fs::path& to, bool replace) {
    const bool renamed = replace ? ::rename(from.c_str(), to.c_str()) == 0 : renameWithoutReplacing(from, to);
    return renamed && syncFolder(to.parent_path());
}

std::error_code renameWithoutReplacingDurably(const fs::path& from, const fs::path& to) {
    if (!renameWithoutReplacing(from, to)) {
        return lastError();
    }
    // The target's folder is flushed first, so the new name is on its way to disk before the
    // removal of the old one is forced there. A rename within one folder needs a single flush. The
    // paths are compared as text, so two spellings of one folder merely cost a second flush.
    const bool synced =
        syncFolder(to.parent_path()) && (from.parent_path() == to.parent_path() || syncFolder(from.parent_path()));
    return synced ? std::error_code() : lastError();
}

bool isTransientRenameFailure(std::error_code error) {
    return error == std::errc::device_or_resource_busy || error == std::errc::text_file_busy;
}

// Offset 0 with length 0 covers the whole file. This gives no durability by itself; syncFile is
// still needed for that.
void startWriteback(const Handle& file) noexcept { ::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE); }

bool syncFile(const Handle& file) { return ::fsync(file.get()) == 0; }

bool syncFileSystem(const fs::path& path) {
    Handle handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    return handle && ::syncfs(handle.get()) == 0;
}

bool removeEntry(const fs::path& path) noexcept { return ::remove(path.c_str()) == 0; }

Handle openEntry(const Handle& parent, const fs::path& name, bool folder) {
    // O_DIRECTORY makes the open fail for anything but a folder, so only the file case needs the
    // fstat below. O_NONBLOCK keeps a FIFO from blocking the open before that check can reject it.
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : O_NONBLOCK);
    Handle entry(::openat(parent ? parent.get() : AT_FDCWD, name.c_str(), flags));
    struct stat info {};
    if (entry && !folder && (::fstat(entry.get(), &info) != 0 || !S_ISREG(info.st_mode))) {
        return Handle();
    }
    return entry;
}

std::optional<FileStatus> fileStatus(const Handle& file) {
    std::error_code ignored;
    return fileStatus(file, ignored);
}

std::optional<FileStatus> fileStatus(const Handle& file, std::error_code& error) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    error.clear();
    return FileStatus{.identity = {info.st_dev, info.st_ino},
                      .regular = S_ISREG(info.st_mode),
                      .links = static_cast<std::size_t>(info.st_nlink),
                      .size = static_cast<std::uint64_t>(info.st_size),
                      .ownerWritable = (info.st_mode & S_IWUSR) != 0};
}

OpenedFile openWithoutFollowing(const fs::path& path) {
    // Non-blocking, so that a FIFO put in the file's place cannot stall the reader.
    Handle file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // The kind is not checked here: a folder opens as well, and fileStatus tells it apart by
    // regular.
    if (file) {
        return {std::move(file), OpenedFile::Failure::None, {}};
    }
    const std::error_code error(errno, std::generic_category());
    if (errno == ENOENT || errno == ENOTDIR) {
        return {Handle(), OpenedFile::Failure::Missing, error};
    }
    return {Handle(), errno == ELOOP ? OpenedFile::Failure::Link : OpenedFile::Failure::Other, error};
}

namespace {

// Repeats a read that may deliver less than asked until every byte is in; the read gets how
// many bytes are in already.
template <typename Read>
bool fillCompletely(char* buffer, std::size_t size, Read read) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t got = retryOnInterrupt([&] { return read(buffer + done, size - done, done); });
        // 0 means the file ended early: with 100 bytes asked and 60 present, the second read gives
        // 0 and the result is false, with the buffer partly filled.
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

bool readExactly(const Handle& file, char* buffer, std::size_t size) {
    return fillCompletely(buffer, size,
                          [&file](char* at, std::size_t count, std::size_t) { return ::read(file.get(), at, count); });
}

bool readExactlyAt(const Handle& file, std::uint64_t offset, char* buffer, std::size_t size) {
    return fillCompletely(buffer, size, [&file, offset](char* at, std::size_t count, std::size_t done) {
        // pread leaves the position alone, so done must be added: after 30 bytes from offset 1000,
        // the next call reads at 1030.
        return ::pread(file.get(), at, count, static_cast<off_t>(offset + done));
    });
}

bool removeIfSame(const Handle& folder, const fs::path& name, const FileIdentity& identity) {
    struct stat info {};
    // Device and inode are compared together, since an inode number is unique only within one file
    // system.
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        FileIdentity{info.st_dev, info.st_ino} != identity) {
        return false;
    }
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

bool removeRegularFileAt(const Handle& folder, const fs::path& name) noexcept {
    struct stat info {};
    // Each step runs only when the one before it held, so unlinkat is reached for a regular file
    // only.
    return ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

}  // namespace korvel::platform

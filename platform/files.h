// Linux file operations that the storage code builds on: entry kinds without following links,
// exclusive creation, whole writes, durable renames and file identity.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/handle.h"

namespace korvel::platform {

enum class EntryKind { Missing, File, Folder, Link, Other };

// The kind of the entry itself; a link is reported as a link, never followed. Missing covers a
// path whose entry or one of whose folders does not exist; other failures throw
// std::system_error.
EntryKind entryKind(const std::filesystem::path& path);

// What one status query of an entry tells.
struct EntryStatus {
    EntryKind kind = EntryKind::Missing;
    std::uint64_t links = 0;
    std::int64_t writeSeconds = 0;      // since 1970, rounded down
    std::int64_t writeNanoseconds = 0;  // within that second
};

// The status of the entry named inside an open folder (an empty handle: the working folder),
// following a final link when followLink is set. Missing covers an entry or folder on the way
// that does not exist; other failures give none and set error.
std::optional<EntryStatus> entryStatusAt(const Handle& folder, const std::filesystem::path& name, bool followLink,
                                         std::error_code& error);

struct EntryAttributes {
    EntryKind kind = EntryKind::Missing;
    bool ownerWritable = false;
};

// The kind of the entry and its owner's write bit, as entryKind examines it.
EntryAttributes entryAttributes(const std::filesystem::path& path);

// Whether this process may create and remove entries in the folder.
bool isWritableFolder(const std::filesystem::path& path) noexcept;

// Whether the path, links followed, names a regular file with an execute bit set for anyone.
// Mode bits only: root may run nothing that has none.
bool isExecutableRegularFile(const std::filesystem::path& path) noexcept;

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Ordered by device, then inode, so sorted lists can be searched.
    auto operator<=>(const FileIdentity&) const = default;
};

// Identity of the entry itself (links not followed); none when it cannot be read.
std::optional<FileIdentity> entryIdentity(const std::filesystem::path& path);

// Creates a new file for writing only, with the mode bits given (less the umask); fails (an
// empty handle) when anything is at the path, a link included.
Handle createExclusive(const std::filesystem::path& path, unsigned mode = 0666);

// Writes every byte.
bool writeAll(const Handle& file, std::string_view bytes);

// Writes every byte, then flushes the file to disk.
bool writeAllAndSync(const Handle& file, std::string_view bytes);

// Reads what is available up to size bytes: 0 at the end of the file, none on a read error.
std::optional<std::size_t> readSome(const Handle& file, void* buffer, std::size_t size);

// Renames from over to, replacing an existing file or refusing to, then flushes the folder of
// to so that the rename is on disk before returning.
bool renameDurably(const std::filesystem::path& from, const std::filesystem::path& to, bool replace);

// Renames from to to only while nothing is at to, then flushes the folders of both; why the
// rename or a flush failed, if one did.
std::error_code renameWithoutReplacingDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether a rename was refused for a passing reason (a mount point or a program file in use),
// so that a later attempt may succeed.
bool isTransientRenameFailure(std::error_code error);

// Starts writing what was written to the file to disk, without waiting for it.
void startWriteback(const Handle& file) noexcept;

// Flushes what was written to the file to disk.
bool syncFile(const Handle& file);

// Flushes everything written to the file system that holds the path; false on a write error.
bool syncFileSystem(const std::filesystem::path& path);

// Removes a file or an empty folder; false when it cannot.
bool removeEntry(const std::filesystem::path& path) noexcept;

// Opens the entry named name inside an open folder (or, with an empty handle, the path name
// itself) without following a link: a folder when folder is set, else a regular file for
// reading. An empty handle on failure or for an entry of another kind.
Handle openEntry(const Handle& parent, const std::filesystem::path& name, bool folder);

// What the removal of an open file needs to know of it.
struct FileStatus {
    FileIdentity identity;
    bool regular = false;
    std::size_t links = 0;
    std::uint64_t size = 0;
    bool ownerWritable = false;
};

// The status of an open file; none when it cannot be read, with the system's reason in error.
std::optional<FileStatus> fileStatus(const Handle& file);
std::optional<FileStatus> fileStatus(const Handle& file, std::error_code& error);

// Opening a file for reading without following a link, and why it failed.
struct OpenedFile {
    enum class Failure { None, Missing, Link, Other };
    Handle file;
    Failure failure = Failure::None;
    std::error_code error;  // the system's reason when the open failed
};
OpenedFile openWithoutFollowing(const std::filesystem::path& path);

// Reads exactly `size` bytes from the current position; false on an error or an early end.
bool readExactly(const Handle& file, char* buffer, std::size_t size);

// Reads exactly `size` bytes from the given offset, leaving the position alone.
bool readExactlyAt(const Handle& file, std::uint64_t offset, char* buffer, std::size_t size);

// Removes the file name from the open folder only while that name still stands for the given
// file (it was not replaced meanwhile).
bool removeIfSame(const Handle& folder, const std::filesystem::path& name, const FileIdentity& identity);

// Removes the entry named name from the open folder only when it is itself a regular file; a
// link (never followed), a folder or an entry of another kind stays.
bool removeRegularFileAt(const Handle& folder, const std::filesystem::path& name) noexcept;

}  // namespace korvel::platform

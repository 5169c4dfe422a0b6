/*
 * Opens regular files for reading and takes their size and write time from the opened descriptor,
 * not from the path, so both describe the very file that is read. Both ways of opening meet in
 * openAt, and reads go through readSome.
 */
#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

#include "platform/errno_posix.h"
#include "platform/files.h"

namespace korvel::platform {

std::optional<FileReader> FileReader::open(const std::filesystem::path& path) {
    std::error_code ignored;
    // An empty handle makes openAt resolve a relative path from the working folder.
    return openAt(Handle(), path, ignored);
}

std::optional<FileReader> FileReader::openAt(const Handle& folder, const std::filesystem::path& name,
                                             std::error_code& error) {
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer.
    Handle file(retryOnInterrupt(
        [&] { return ::openat(folder ? folder.get() : AT_FDCWD, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
    struct stat status {};
    // After a failed open fstat is skipped, so errno still holds the open's reason.
    if (!file || ::fstat(file.get(), &status) != 0) {
        error = lastError();
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return std::nullopt;
    }
    error.clear();
    return FileReader(std::move(file), static_cast<std::uint64_t>(status.st_size),
                      static_cast<std::int64_t>(status.st_mtim.tv_sec));
}

std::optional<std::size_t> FileReader::read(void* buffer, std::size_t size) { return readSome(file_, buffer, size); }

}  // namespace korvel::platform

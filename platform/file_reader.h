// Sequential reading of one regular file, shared with other processes that read or write it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/handle.h"

namespace korvel::platform {

class FileReader {
public:
    // Empty when the path cannot be opened or names anything but a regular file (a folder,
    // a FIFO, a device), so a reader never blocks on a file that has no end.
    static std::optional<FileReader> open(const std::filesystem::path& path);
    // The same for the file named inside an open folder (links followed), with the reason when
    // it cannot be opened: ENOENT or ENOTDIR for a missing one, EINVAL for another kind.
    static std::optional<FileReader> openAt(const Handle& folder, const std::filesystem::path& name,
                                            std::error_code& error);

    // The count of bytes read into `buffer`, 0 at the end of the file; empty on a read error.
    std::optional<std::size_t> read(void* buffer, std::size_t size);

    // The size and last write (seconds since 1970, rounded down) the file had when opened.
    std::uint64_t size() const noexcept { return size_; }
    std::int64_t writeSeconds() const noexcept { return writeSeconds_; }

private:
    FileReader(Handle file, std::uint64_t size, std::int64_t writeSeconds) noexcept
        : file_(std::move(file)), size_(size), writeSeconds_(writeSeconds) {}
    Handle file_;
    std::uint64_t size_ = 0;
    std::int64_t writeSeconds_ = 0;
};

}  // namespace korvel::platform

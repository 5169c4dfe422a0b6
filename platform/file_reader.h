// Sequential reading of one regular file, shared with other processes that read or write it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/handle.h"

namespace korvel::platform {

class FileReader {
public:
    // Empty when the path cannot be opened or names anything but a regular file (a folder,
    // a FIFO, a device), so a reader never blocks on a file that has no end.
    static std::optional<FileReader> open(const std::filesystem::path& path);

    // The count of bytes read into `buffer`, 0 at the end of the file; empty on a read error.
    std::optional<std::size_t> read(void* buffer, std::size_t size);

private:
    explicit FileReader(Handle file) noexcept : file_(std::move(file)) {}
    Handle file_;
};

}  // namespace korvel::platform

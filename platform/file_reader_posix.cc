#include "platform/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

#include "platform/files.h"

namespace korvel::platform {

std::optional<FileReader> FileReader::open(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer.
    Handle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileReader(std::move(file));
}

std::optional<std::size_t> FileReader::read(void* buffer, std::size_t size) { return readSome(file_, buffer, size); }

}  // namespace korvel::platform

#include "core/file_checks.h"

#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/text.h"
#include "platform/files.h"

namespace hub {

namespace platform = korvel::platform;

bool checkOrdinaryPath(const std::filesystem::path& path, bool folder) {
    platform::EntryKind kind;
    try {
        kind = platform::entryKind(path);
    } catch (const std::system_error&) {
        throw std::runtime_error("Cannot access Hub storage: " + korvel::toUtf8(path));
    }
    if (kind == platform::EntryKind::Missing) {
        return false;
    }
    if (kind != (folder ? platform::EntryKind::Folder : platform::EntryKind::File)) {
        throw std::runtime_error(std::string("Expected an ordinary local ") + (folder ? "folder: " : "file: ") +
                                 korvel::toUtf8(path));
    }
    return true;
}

std::string readFileLimited(const std::filesystem::path& path, std::size_t limit) {
    const platform::FileHandle file = platform::openForReading(path, false);
    const std::optional<std::size_t> size = file ? platform::regularFileSize(file) : std::nullopt;
    std::string bytes;
    // One byte past the limit shows a file that grew since its size was taken.
    if (!size || *size > limit || !platform::readUpTo(file, limit + 1, false, bytes) || bytes.size() > limit) {
        throw std::runtime_error("Cannot read " + korvel::toUtf8(path));
    }
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(bytes).starts_with(kByteOrderMark)) {
        bytes.erase(0, kByteOrderMark.size());
    }
    return bytes;
}

}  // namespace hub

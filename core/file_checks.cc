/*
 * Checks that an entry is an ordinary file or folder and reads small files whole under a size
 * limit. The path versions share their work with the versions that start from an open folder:
 * checkOrdinaryPath passes an empty handle on, and both readers end in readFrom. A missing entry
 * is reported as a value by the checks, whereas an entry of the wrong kind throws.
 */
#include "core/file_checks.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/text.h"
#include "platform/file_reader.h"
#include "platform/files.h"

namespace hub {

namespace platform = korvel::platform;

namespace {

bool readAtMost(platform::FileReader& reader, std::size_t maxBytes, std::string& out) {
    // The room grows with what arrives, so the many small files cost no large buffer.
    constexpr std::size_t kFirstChunk = 4096;
    constexpr std::size_t kLargestChunk = 65536;
    std::size_t filled = 0;
    // A 10000-byte file under a large limit, read without short reads, takes two rounds: 4096
    // bytes, then 5904 of the 8192 asked for, which ends the loop.
    for (std::size_t chunk = kFirstChunk;; chunk = std::min(chunk * 2, kLargestChunk)) {
        out.resize(std::min(maxBytes, filled + chunk));
        // No room was added, so maxBytes has been reached; the caller decides whether that is too
        // much.
        if (filled == out.size()) {
            return true;
        }
        const std::size_t wanted = out.size() - filled;
        const std::optional<std::size_t> got = reader.read(out.data() + filled, wanted);
        if (!got) {
            return false;
        }
        filled += *got;
        // A short read that reached the size seen at opening is the end; asking again would
        // only hear so.
        if (*got == 0 || (*got < wanted && filled >= reader.size())) {
            // Cuts off the unused room, which would otherwise stay in the result as zero bytes.
            out.resize(filled);
            return true;
        }
    }
}

// The path is made only for the message.
std::string readFrom(platform::FileReader& reader, const std::filesystem::path& folderPath,
                     const std::filesystem::path& name, std::size_t limit) {
    std::string bytes;
    // Reading one byte past the limit tells a file that is too large.
    if (!readAtMost(reader, limit + 1, bytes) || bytes.size() > limit) {
        throw std::runtime_error("Cannot read " + korvel::toUtf8(folderPath / name));
    }
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Removed after the size check, so the mark's three bytes count towards the limit.
    if (std::string_view(bytes).starts_with(kByteOrderMark)) {
        bytes.erase(0, kByteOrderMark.size());
    }
    return bytes;
}

}  // namespace

bool checkOrdinaryPath(const std::filesystem::path& path, bool folder) {
    // The whole path is passed as the name, and the empty parent path leaves it unchanged in
    // messages.
    return checkOrdinaryEntryAt(platform::Handle(), std::filesystem::path(), path, folder).has_value();
}

std::optional<platform::EntryStatus> checkOrdinaryEntryAt(const platform::Handle& parent,
                                                          const std::filesystem::path& parentPath,
                                                          const std::filesystem::path& name, bool folder) {
    std::error_code error;
    const std::optional<platform::EntryStatus> status = platform::entryStatusAt(parent, name, false, error);
    if (!status) {
        throw std::runtime_error("Cannot access Hub storage: " + korvel::toUtf8(parentPath / name));
    }
    if (status->kind == platform::EntryKind::Missing) {
        return std::nullopt;
    }
    // The status is the entry's own, so a link has the kind Link and fails here even when it leads
    // to an entry of the right kind.
    if (status->kind != (folder ? platform::EntryKind::Folder : platform::EntryKind::File)) {
        throw std::runtime_error(std::string("Expected an ordinary local ") + (folder ? "folder: " : "file: ") +
                                 korvel::toUtf8(parentPath / name));
    }
    return status;
}

std::string readFileLimited(const std::filesystem::path& path, std::size_t limit) {
    std::optional<platform::FileReader> reader = platform::FileReader::open(path);
    if (!reader) {
        throw std::runtime_error("Cannot read " + korvel::toUtf8(path));
    }
    return readFrom(*reader, std::filesystem::path(), path, limit);
}

std::optional<LimitedRead> readFileLimitedAt(const platform::Handle& folder, const std::filesystem::path& folderPath,
                                             const std::filesystem::path& name, std::size_t limit,
                                             std::error_code& error) {
    std::optional<platform::FileReader> reader = platform::FileReader::openAt(folder, name, error);
    // Only a failed open is returned with its error code; a failed or oversized read throws from
    // readFrom.
    if (!reader) {
        return std::nullopt;
    }
    return LimitedRead{.bytes = readFrom(*reader, folderPath, name, limit), .writeSeconds = reader->writeSeconds()};
}

}  // namespace hub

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
    for (std::size_t chunk = kFirstChunk;; chunk = std::min(chunk * 2, kLargestChunk)) {
        out.resize(std::min(maxBytes, filled + chunk));
        if (filled == out.size()) {
            return true;
        }
        const std::optional<std::size_t> got = reader.read(out.data() + filled, out.size() - filled);
        if (!got) {
            return false;
        }
        filled += *got;
        if (*got == 0) {
            out.resize(filled);
            return true;
        }
    }
}

}  // namespace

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
    std::optional<platform::FileReader> reader = platform::FileReader::open(path);
    std::string bytes;
    // Reading one byte past the limit tells a file that is too large.
    if (!reader || !readAtMost(*reader, limit + 1, bytes) || bytes.size() > limit) {
        throw std::runtime_error("Cannot read " + korvel::toUtf8(path));
    }
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (std::string_view(bytes).starts_with(kByteOrderMark)) {
        bytes.erase(0, kByteOrderMark.size());
    }
    return bytes;
}

}  // namespace hub

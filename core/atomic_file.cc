#include "core/atomic_file.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/text.h"
#include "platform/files.h"
#include "platform/process.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

namespace {

// The largest count of one write on every platform the files travel between.
constexpr std::uint64_t kMaxBytes = 4294967295u;

// Process id and milliseconds since boot keep writers in different processes apart; the counter
// keeps two writes of one process within the same millisecond apart.
fs::path temporaryPath(const fs::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    const auto tick =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    fs::path temporary = target;
    temporary += "." + std::to_string(platform::currentProcessId()) + "." + std::to_string(tick) + "." +
                 std::to_string(counter.fetch_add(1)) + ".tmp";
    return temporary;
}

}  // namespace

std::optional<WriteStep> tryWriteFileAtomic(const fs::path& target, std::string_view bytes, WriteMode mode) {
    const fs::path temporary = temporaryPath(target);
    platform::Handle file = platform::createExclusive(temporary);
    if (!file) {
        return WriteStep::Create;
    }
    const bool saved = platform::writeAllAndSync(file, bytes);
    file.reset();
    if (!saved) {
        platform::removeEntry(temporary);
        return WriteStep::Save;
    }
    if (!platform::renameDurably(temporary, target, mode == WriteMode::Replace)) {
        platform::removeEntry(temporary);
        return WriteStep::Replace;
    }
    return std::nullopt;
}

void writeFileAtomic(const fs::path& target, std::string_view bytes, WriteMode mode) {
    if (bytes.size() > kMaxBytes) {
        throw std::runtime_error("File too large");
    }
    const std::optional<WriteStep> failed = tryWriteFileAtomic(target, bytes, mode);
    if (!failed) {
        return;
    }
    switch (*failed) {
        case WriteStep::Create:
            throw std::runtime_error("Cannot write to " + korvel::toUtf8(target.parent_path()));
        case WriteStep::Save:
            throw std::runtime_error("Cannot save " + korvel::toUtf8(target));
        case WriteStep::Replace:
            throw std::runtime_error("Cannot replace " + korvel::toUtf8(target));
    }
}

}  // namespace hub

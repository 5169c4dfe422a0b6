/*
 * Puts a whole file in place through a temporary sibling: the bytes go to a fresh name in the
 * target's folder, are flushed there, and then the file is renamed to the target.
 * tryWriteFileAtomic reports a failed step as a value, and writeFileAtomic turns that value into
 * an exception message. temporaryPath and isTemporaryNameOf share one naming scheme, so changing
 * one without the other would stop removeLeftoverTemporaries from recognising what a dead process
 * left behind.
 */
#include "core/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/files.h"
#include "platform/folders.h"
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
    // Appending to the full path keeps the file in the target's own folder, so the later move is a
    // plain rename. For hub.json the name may be hub.json.812.5000.0.tmp.
    temporary += "." + std::to_string(platform::currentProcessId()) + "." + std::to_string(tick) + "." +
                 std::to_string(counter.fetch_add(1)) + ".tmp";
    return temporary;
}

// A number as std::to_string writes it, of at most maxDigits digits.
bool isDecimal(std::string_view text, std::size_t maxDigits) {
    // Refusing a leading zero keeps "007" out, which std::to_string cannot produce, while a lone
    // "0" passes.
    return !text.empty() && text.size() <= maxDigits && (text.size() == 1 || text.front() != '0') &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the name is one that temporaryPath gives the target's name: that name, then the
// process id (int), the tick and the counter (64 bits each), each after a dot, then ".tmp".
bool isTemporaryNameOf(std::string_view name, std::string_view target) {
    constexpr std::string_view kEnd = ".tmp";
    constexpr std::size_t kMaxDigits[] = {10, 20, 20};
    // The length test keeps the subtraction below from wrapping: with target "a.tmp", the name
    // "a.tmp" has both the prefix and the suffix, but they overlap.
    if (name.size() < target.size() + kEnd.size() || !name.starts_with(target) || !name.ends_with(kEnd)) {
        return false;
    }
    // For hub.json.812.5000.0.tmp this leaves ".812.5000.0", and each round of the loop takes one
    // dot and one number.
    std::string_view rest = name.substr(target.size(), name.size() - target.size() - kEnd.size());
    for (const std::size_t maxDigits : kMaxDigits) {
        if (!rest.starts_with('.')) {
            return false;
        }
        rest.remove_prefix(1);
        // The last number has no dot after it, so find returns npos, which min turns into the
        // remaining length.
        const std::size_t end = std::min(rest.find('.'), rest.size());
        if (!isDecimal(rest.substr(0, end), maxDigits)) {
            return false;
        }
        rest.remove_prefix(end);
    }
    // Text left after the third number, such as a fourth group, means the name has another origin.
    return rest.empty();
}

}  // namespace

void removeLeftoverTemporaries(const fs::path& target) {
    const platform::Handle folder = platform::openFolder(target.parent_path());
    if (!folder) {
        return;
    }
    const std::string name = target.filename().native();
    // Names are collected first and removed after the visit, so the folder does not change while
    // it is being listed.
    std::vector<std::string> leftovers;
    platform::visitPlainEntries(folder, [&](const platform::FolderEntry& entry) {
        if (!entry.folder && isTemporaryNameOf(entry.name, name)) {
            leftovers.emplace_back(entry.name);
        }
    });
    for (const std::string& leftover : leftovers) {
        platform::removeRegularFileAt(folder, leftover);
    }
}

std::optional<WriteStep> tryWriteFileAtomic(const fs::path& target, std::string_view bytes, WriteMode mode,
                                            const std::function<void()>& beforeReplace) {
    const fs::path temporary = temporaryPath(target);
    platform::Handle file = platform::createExclusive(temporary);
    // Without a handle this call has made no file, so there is nothing to remove on this path.
    if (!file) {
        return WriteStep::Create;
    }
    const bool saved = platform::writeAllAndSync(file, bytes);
    // Closed before the removal or the rename, so neither acts on a file this call still holds
    // open.
    file.reset();
    if (!saved) {
        platform::removeEntry(temporary);
        return WriteStep::Save;
    }
    if (beforeReplace) {
        try {
            beforeReplace();
        } catch (...) {
            // Removed here because the exception skips the clean-up further down.
            platform::removeEntry(temporary);
            throw;
        }
    }
    // With CreateOnly the last argument is false, so a target that already exists ends as
    // WriteStep::Replace.
    if (!platform::renameDurably(temporary, target, mode == WriteMode::Replace)) {
        platform::removeEntry(temporary);
        return WriteStep::Replace;
    }
    return std::nullopt;
}

void writeFileAtomic(const fs::path& target, std::string_view bytes, WriteMode mode,
                     const std::function<void()>& beforeReplace) {
    // Checked before a file is made: 4294967295 bytes pass, one more throws. tryWriteFileAtomic
    // itself has no such limit.
    if (bytes.size() > kMaxBytes) {
        throw std::runtime_error("File too large");
    }
    const std::optional<WriteStep> failed = tryWriteFileAtomic(target, bytes, mode, beforeReplace);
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

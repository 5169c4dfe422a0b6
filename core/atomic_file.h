// Whole-file writes that a concurrent reader sees either entirely or not at all.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace hub {

enum class WriteMode {
    Replace,     // an existing target is replaced
    CreateOnly,  // an existing target makes the write fail and stays as it is
};

// The steps of a whole-file write, in order.
enum class WriteStep {
    Create,   // the new temporary file beside the target
    Save,     // its bytes written and flushed
    Replace,  // its move over the target, flushed with the target's folder
};

// Writes the bytes to a new temporary file beside the target, flushes it and moves it over the
// target, with the move on disk before returning. beforeReplace, when given, runs between the
// flush and the move; should it throw, the exception passes on instead of the move. On failure
// the temporary file is gone, the target is unchanged, and the step that failed is returned.
std::optional<WriteStep> tryWriteFileAtomic(const std::filesystem::path& target, std::string_view bytes,
                                            WriteMode mode, const std::function<void()>& beforeReplace = {});

// The same, throwing "Cannot write to <folder>", "Cannot save <target>" or "Cannot replace
// <target>" for the step that failed, and "File too large" beyond one write's limit.
void writeFileAtomic(const std::filesystem::path& target, std::string_view bytes, WriteMode mode,
                     const std::function<void()>& beforeReplace = {});

// Removes the temporary files that writes of the target left beside it when their process died
// mid-way: regular files named as these writes name them, in the target's folder only. Only for
// a target whose every writer holds one lock, called while holding it, so that no write in
// progress loses its file.
void removeLeftoverTemporaries(const std::filesystem::path& target);

}  // namespace hub

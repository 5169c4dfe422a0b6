// Whole-file writes that a concurrent reader sees either entirely or not at all.
#pragma once

#include <filesystem>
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
// target, with the move on disk before returning. On failure the temporary file is gone, the
// target is unchanged, and the step that failed is returned.
std::optional<WriteStep> tryWriteFileAtomic(const std::filesystem::path& target, std::string_view bytes,
                                            WriteMode mode);

// The same, throwing "Cannot write to <folder>", "Cannot save <target>" or "Cannot replace
// <target>" for the step that failed, and "File too large" beyond one write's limit.
void writeFileAtomic(const std::filesystem::path& target, std::string_view bytes, WriteMode mode);

}  // namespace hub

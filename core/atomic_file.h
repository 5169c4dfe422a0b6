// Whole-file writes that a concurrent reader sees either entirely or not at all.
#pragma once

#include <filesystem>
#include <string_view>

namespace hub {

enum class WriteMode {
    Replace,     // an existing target is replaced
    CreateOnly,  // an existing target makes the write fail and stays as it is
};

// Writes the bytes to a new temporary file beside the target, flushes it and moves it over the
// target, with the move on disk before returning. On failure the temporary file is gone and the
// target is unchanged.
void writeFileAtomic(const std::filesystem::path& target, std::string_view bytes, WriteMode mode);

// A fresh name beside the target for its next whole-file write; unique across processes and
// across writes of one process.
std::filesystem::path temporaryPath(const std::filesystem::path& target);

}  // namespace hub

// Whole-file writes of a file that every writer writes only while holding one lock.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/atomic_file.h"
#include "core/lock_file.h"

namespace hub {

// Writes as writeFileAtomic does while the lock is held. The temporary files that writers killed
// mid-way left of the target are removed first. The lock is checked before that and again just
// before the target is replaced: once its file was removed or replaced, nothing is written and
// lockFile's message is thrown.
void writeLockedFile(const LockFile& lock, const std::filesystem::path& target, std::string_view bytes,
                     WriteMode mode);

}  // namespace hub

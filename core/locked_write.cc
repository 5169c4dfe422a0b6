#include "core/locked_write.h"

namespace hub {

void writeLockedFile(const LockFile& lock, const std::filesystem::path& target, std::string_view bytes,
                     WriteMode mode) {
    // A newcomer holding a new lock file of the same name may be writing: its temporary file
    // must not be taken for a leftover.
    lock.requireHeld();
    removeLeftoverTemporaries(target);
    writeFileAtomic(target, bytes, mode, [&lock] { lock.requireHeld(); });
}

}  // namespace hub

// The two small file-system checks that all storage code uses: an entry that must be an
// ordinary file or folder, and a bounded whole-file read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/handle.h"

namespace hub {

// False when nothing exists at the path; true for an ordinary folder (folder set) or an ordinary
// file (folder unset); throws for a link or an entry of the other kind.
bool checkOrdinaryPath(const std::filesystem::path& path, bool folder);

// The same check of the entry named inside the open folder parent, whose path is parentPath
// (for messages), with the entry's own status; none when nothing is there.
std::optional<korvel::platform::EntryStatus> checkOrdinaryEntryAt(const korvel::platform::Handle& parent,
                                                                  const std::filesystem::path& parentPath,
                                                                  const std::filesystem::path& name, bool folder);

// The whole file, at most limit bytes, without a leading UTF-8 byte-order mark.
std::string readFileLimited(const std::filesystem::path& path, std::size_t limit);

// A bounded read, with the file's write time when it was opened (seconds since 1970).
struct LimitedRead {
    std::string bytes;
    std::int64_t writeSeconds = 0;
};

// readFileLimited of the file named inside the open folder, whose path is folderPath (for the
// message). None, with the reason in error, when it cannot be opened (see FileReader::openAt).
std::optional<LimitedRead> readFileLimitedAt(const korvel::platform::Handle& folder,
                                             const std::filesystem::path& folderPath, const std::filesystem::path& name,
                                             std::size_t limit, std::error_code& error);

}  // namespace hub

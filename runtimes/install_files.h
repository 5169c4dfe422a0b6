// The small file helpers all engine-installation code shares: path text for messages, link
// refusal, folder chains, temporary names, new files and whole writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/handle.h"

namespace hub {

// The path as UTF-8 for messages; bytes that are not UTF-8 raise std::system_error.
std::string pathText(const std::filesystem::path& path);

// Strict conversion; invalid UTF-8 or a NUL byte raises "Invalid UTF-8 path".
std::filesystem::path utf8Path(std::string_view text);

// The entry itself, or none when absent; a link throws "Linked path: ", an entry that cannot be
// examined "Cannot inspect ", each with the path as korvel::displayText shows it. The kind is
// never Missing or Link.
std::optional<korvel::platform::EntryAttributes> fileAttributes(const std::filesystem::path& path);

// Every folder of the absolute path, from below the root down, exists and is an ordinary folder;
// with create set, missing ones are made.
void ensureLocalFolder(const std::filesystem::path& path, bool create);

// 24 lower-case hexadecimal characters drawn from the system's random generator.
std::string randomName();

// A new file created exclusively (mode 0755, as package files carry no mode bits); an empty
// handle when anything is at the path or it cannot be made.
korvel::platform::Handle createNewFile(const std::filesystem::path& path);

// All the bytes or "Cannot write runtime data".
void writeAllBytes(const korvel::platform::Handle& file, std::string_view bytes);

// Throws std::runtime_error with the message unless the condition holds.
void require(bool condition, const std::string& message);

}  // namespace hub

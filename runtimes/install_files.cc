/*
 * Small helpers for installation files that turn failures into exceptions with a readable message.
 * The folder walk relies on the attribute lookup, which reports a missing entry as none but throws
 * on a link, so a link at any level stops it. The others supply random names, exclusive creation
 * and complete writes.
 */
#include "runtimes/install_files.h"

#include <array>
#include <stdexcept>
#include <system_error>

#include "core/sha256.h"
#include "core/text.h"
#include "platform/random.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

std::string pathText(const fs::path& path) {
    // Linux paths already use forward slashes; a backslash is an ordinary name byte here.
    return korvel::toUtf8(path);
}

fs::path utf8Path(std::string_view text) { return korvel::fromUtf8(text); }

std::optional<platform::EntryAttributes> fileAttributes(const fs::path& path) {
    platform::EntryAttributes attributes;
    try {
        attributes = platform::entryAttributes(path);
    } catch (const std::system_error&) {
        throw std::runtime_error("Cannot inspect " + korvel::displayText(path));
    }
    if (attributes.kind == platform::EntryKind::Missing) {
        return std::nullopt;
    }
    if (attributes.kind == platform::EntryKind::Link) {
        throw std::runtime_error("Linked path: " + korvel::displayText(path));
    }
    return attributes;
}

void ensureLocalFolder(const fs::path& path, bool create) {
    // One leading slash: a path starting with two is left to the system to interpret.
    const std::string& text = path.native();
    require(path.is_absolute() && !text.starts_with("//"), "Expected an absolute local path");
    // Built up one element at a time so that each level is inspected: "/home/u/data" checks
    // "/home", "/home/u" and then "/home/u/data".
    fs::path current = "/";
    for (const fs::path& element : path.relative_path()) {
        // A trailing slash yields an empty last element.
        if (element.empty()) {
            continue;
        }
        require(element != "." && element != "..", "Invalid path component");
        current /= element;
        std::optional<platform::EntryAttributes> attributes = fileAttributes(current);
        if (!attributes && create) {
            fs::create_directory(current);
            // Looked up again instead of relying on the creation, as another process may have put
            // something else there in between; a link then throws and a file fails the test below.
            attributes = fileAttributes(current);
        }
        if (!attributes || attributes->kind != platform::EntryKind::Folder) {
            throw std::runtime_error("Missing folder: " + korvel::displayText(current));
        }
    }
}

std::string randomName() {
    std::array<char, 16> bytes{};
    require(platform::fillRandom(bytes.data(), bytes.size()), "Cannot create a temporary installation name");
    // Hashing makes the 16 random bytes printable as hex; the first 24 digits keep 96 bits, ample
    // against name collisions.
    return korvel::sha256Hex(std::string_view(bytes.data(), bytes.size())).substr(0, 24);
}

// Creation fails if the name is taken, and the handle has to be tested by the caller, as PartFile
// does. Mode 0755 asks for an executable file, less the process's umask.
platform::Handle createNewFile(const fs::path& path) { return platform::createExclusive(path, 0755); }

void writeAllBytes(const platform::Handle& file, std::string_view bytes) {
    require(platform::writeAll(file, bytes), "Cannot write runtime data");
}

// The arguments are evaluated before the call, so a condition must guard its own dereferences with
// a short-circuiting &&.
void require(bool condition, const std::string& message) {
    if (!condition) {
        throw std::runtime_error(message);
    }
}

}  // namespace hub

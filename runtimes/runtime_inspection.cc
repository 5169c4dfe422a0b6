#include "runtimes/runtime_inspection.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/hub_home.h"
#include "core/sha256.h"
#include "core/text.h"
#include "platform/procfs.h"
#include "runtimes/editor_files.h"
#include "runtimes/install_files.h"
#include "runtimes/managed_record.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;
using korvel::displayText;

namespace {

constexpr std::uint64_t kFourGiB = 4294967296;

std::string unrecognizedFile(const fs::path& rel) {
    return "Unrecognized file: " + displayText(rel) + ". Move it out of the installation first.";
}

struct Examined {
    HeldFile held;
    platform::FileStatus status;
};

bool isOutOfDescriptors(const std::error_code& error) {
    return error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system;
}

// Opens a file of the folder as the inspection examines it. A file another program holds open
// is refused, as a system that locks open files would refuse to open it for deletion; running
// out of descriptors is this process's own limit and says so.
Examined openExamined(const fs::path& folder, const fs::path& rel, const FilesInUse& inUse) {
    const std::string refused = "Close the runtime file first: " + displayText(rel);
    platform::OpenedFile opened = platform::openWithoutFollowing(folder / rel);
    if (isOutOfDescriptors(opened.error)) {
        throw std::runtime_error("Cannot inspect " + displayText(folder) + " (system error " +
                                 std::to_string(opened.error.value()) + ")");
    }
    require(static_cast<bool>(opened.file), refused);
    std::error_code error;
    const std::optional<platform::FileStatus> status = platform::fileStatus(opened.file, error);
    if (!status) {
        throw fs::filesystem_error("hard_link_count", folder / rel, error);
    }
    require(!std::binary_search(inUse.begin(), inUse.end(), status->identity), refused);
    return {{folder / rel, std::move(opened.file), status->identity}, *status};
}

// A file of the manifest, or the record: single link, and for a file of the manifest its
// listed size and digest.
void checkInstalledFile(const fs::path& folder, const fs::path& rel, const RuntimeFile* listed,
                        const FilesInUse& inUse) {
    const Examined examined = openExamined(folder, rel, inUse);
    if (examined.status.links != 1) {
        throw std::runtime_error("Linked runtime file: " + displayText(rel));
    }
    if (listed != nullptr && (!examined.status.regular || examined.status.size != listed->bytes ||
                              korvel::sha256File(folder / rel) != listed->sha256)) {
        throw std::runtime_error("Modified file: " + displayText(rel) + ". Restore it or run Repair first.");
    }
}

bool hasScreenshotEnds(const Examined& examined) {
    std::string head(kScreenshotHead.size(), '\0');
    std::string tail(kScreenshotTail.size(), '\0');
    return examined.status.size >= kScreenshotMinimum &&
           platform::readExactlyAt(examined.held.file, 0, head.data(), head.size()) && head == kScreenshotHead &&
           platform::readExactlyAt(examined.held.file, examined.status.size - tail.size(), tail.data(), tail.size()) &&
           tail == kScreenshotTail;
}

// A screenshot moved into the folder under its own name or, when that is taken, the first
// free name with "-N" before the extension.
void moveScreenshot(const ClosedFile& shot, const fs::path& target) {
    fs::path candidate = target;
    for (int n = 1;; ++n) {
        if (platform::entryIdentity(shot.path) != shot.identity) {
            break;
        }
        if (platform::renameDurably(shot.path, candidate, false)) {
            return;
        }
        if (platform::entryKind(candidate) == platform::EntryKind::Missing) {
            break;
        }
        candidate = target.parent_path() / (target.stem().native() + "-" + std::to_string(n) + ".png");
    }
    throw std::runtime_error("Cannot move screenshot to " + displayText(candidate));
}

}  // namespace

fs::path relativeEntryPath(const fs::path& entry, const fs::path& folder) { return entry.lexically_relative(folder); }

void inspectUnlistedFile(RuntimeInspection& inspection, const fs::path& folder, const fs::path& rel,
                         const FilesInUse& inUse) {
    const EditorFileKind kind = editorFileKind(rel);
    require(kind != EditorFileKind::None, unrecognizedFile(rel));
    Examined examined = openExamined(folder, rel, inUse);
    require(examined.status.links == 1 && examined.status.regular && examined.status.size < kFourGiB,
            unrecognizedFile(rel));
    if (kind == EditorFileKind::Screenshot) {
        require(hasScreenshotEnds(examined), unrecognizedFile(rel));
        inspection.screenshots.emplace(rel, ClosedFile{std::move(examined.held.path), examined.held.identity});
        return;
    }
    require(examined.status.size <= kEditorDataLimit, unrecognizedFile(rel));
    std::string content(examined.status.size, '\0');
    require(platform::readExactly(examined.held.file, content.data(), content.size()) && checkEditorData(rel, content),
            unrecognizedFile(rel));
    inspection.kept.push_back(std::move(examined.held));
    if (!rel.has_parent_path()) {
        inspection.restore.emplace(rel, std::move(content));
    }
}

RuntimeInspection inspectRuntime(const fs::path& folder, RuntimeManifest& manifest) {
    std::map<std::string_view, const RuntimeFile*> listed;
    for (const RuntimeFile& file : manifest.files) {
        listed.emplace(file.path, &file);
    }
    const FilesInUse inUse = platform::filesInUse().value_or(FilesInUse());
    RuntimeInspection inspection;
    for (fs::recursive_directory_iterator walk(folder), end; walk != end; ++walk) {
        const fs::path rel = relativeEntryPath(walk->path(), folder);
        const std::optional<platform::EntryAttributes> attributes = fileAttributes(walk->path());
        if (!attributes) {
            throw std::runtime_error("Runtime changed during inspection: " + displayText(rel));
        }
        if (attributes->kind == platform::EntryKind::Folder) {
            if (rel == "Cache" || rel == "Cache/Previews") {
                manifest.folders.insert(rel.native());
            }
            if (!manifest.folders.contains(rel.native())) {
                throw std::runtime_error("Unrecognized folder: " + displayText(rel) +
                                         ". Move it out of the installation first.");
            }
            continue;
        }
        if (!attributes->ownerWritable) {
            throw std::runtime_error("Read-only runtime file: " + displayText(rel));
        }
        const auto found = listed.find(rel.native());
        if (found == listed.end() && rel != kManagedRecordName) {
            inspectUnlistedFile(inspection, folder, rel, inUse);
        } else {
            checkInstalledFile(folder, rel, found == listed.end() ? nullptr : found->second, inUse);
        }
    }
    return inspection;
}

void moveScreenshots(RuntimeInspection& inspection, const fs::path& home) {
    if (inspection.screenshots.empty()) {
        return;
    }
    const fs::path target = editorDir(home);
    ensureLocalFolder(target, true);
    for (const auto& [rel, shot] : inspection.screenshots) {
        moveScreenshot(shot, target / rel);
    }
    inspection.screenshots.clear();
}

void removeEditorData(RuntimeInspection& inspection) {
    for (const HeldFile& held : inspection.kept) {
        const platform::Handle parent = platform::openEntry(platform::Handle(), held.path.parent_path(), true);
        require(parent && platform::removeIfSame(parent, held.path.filename(), held.identity),
                "Cannot remove editor data");
    }
    inspection.kept.clear();
}

}  // namespace hub

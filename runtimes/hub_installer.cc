/*
 * Gives the installer its final name only once its length and SHA-256 match the release. The
 * release is checked against the catalog first, and a matching installer already in the folder is
 * returned before a stream is opened. Otherwise one loop hashes the stream and writes it to a
 * randomly named part file, which replaces the final name after both checks pass. A throw before
 * that leaves the removal to the part file's destructor.
 */
#include "runtimes/hub_installer.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/sha256.h"
#include "platform/files.h"
#include "runtimes/install_files.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

namespace {

constexpr std::size_t kPiece = 65536;

// Whether the staged installer is the release's; one that is no single ordinary file refuses
// the cache.
bool isVerified(const fs::path& installer, const Release& release) {
    const platform::OpenedFile opened = platform::openWithoutFollowing(installer);
    const std::optional<platform::FileStatus> status =
        opened.file ? platform::fileStatus(opened.file) : std::optional<platform::FileStatus>();
    require(status && status->regular && status->links == 1, "Invalid Hub update cache");
    // The length is compared first, so a file of another size is turned down without being hashed.
    // False leads to a fresh download over the old file, while the throw above ends the staging.
    return status->size == static_cast<std::uint64_t>(release.bytes) && korvel::sha256File(installer) == release.sha256;
}

// The temporary file of one download, gone again unless it was moved to its final name.
class PartFile {
public:
    explicit PartFile(fs::path path) : path_(std::move(path)), file_(createNewFile(path_)) {
        require(static_cast<bool>(file_), "Cannot stage Hub installer");
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile() {
        // A failed sync or rename leaves moved_ false, so the part file is removed in those cases
        // too.
        if (!moved_) {
            file_.reset();
            platform::removeEntry(path_);
        }
    }

    const platform::Handle& file() const { return file_; }

    // Flushed and closed, then moved over the final name.
    void moveTo(const fs::path& target) {
        // Synced before the rename, so that the final name cannot outlive a crash while pointing
        // at data that never reached the disk.
        require(platform::syncFile(file_), "Cannot write runtime data");
        file_.reset();
        require(platform::renameDurably(path_, target, true), "Cannot stage Hub update");
        moved_ = true;
    }

private:
    fs::path path_;
    platform::Handle file_;
    bool moved_ = false;
};

}  // namespace

fs::path downloadHubInstaller(std::string_view catalog, const Release& release, const fs::path& folder,
                              CancelFlag cancel) {
    validateHubRelease(release, catalog);
    checkCancel(cancel);
    ensureLocalFolder(folder, true);
    const fs::path installer = folder / kHubInstallerName;
    if (fileAttributes(installer) && isVerified(installer, release)) {
        return installer;
    }

    CatalogStream stream = openCatalogStream(catalog, kHubInstallerName, cancel);
    PartFile part(folder / (randomName() + ".part"));
    korvel::Sha256 hash;
    std::uint64_t remaining = static_cast<std::uint64_t>(release.bytes);
    std::vector<char> piece(kPiece);
    while (const std::size_t count = stream.read(piece.data(), piece.size())) {
        // Must come before the subtraction: with 10 bytes remaining and 12 read, the unsigned
        // count would wrap to a huge value and the excess would be written.
        require(count <= remaining, "Oversized Hub installer");
        hash.update(piece.data(), count);
        writeAllBytes(part.file(), std::string_view(piece.data(), count));
        remaining -= count;
    }
    require(remaining == 0 && hash.finishHex() == release.sha256, "Hub installer verification failed");
    checkCancel(cancel);
    part.moveTo(installer);
    return installer;
}

}  // namespace hub

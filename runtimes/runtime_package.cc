#include "runtimes/runtime_package.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "core/release_server.h"
#include "core/ring_sha256.h"
#include "core/sha256.h"
#include "runtimes/case_key.h"
#include "runtimes/catalog_stream.h"
#include "runtimes/install_files.h"
#include "runtimes/managed_record.h"
#include "runtimes/unpack_body.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPiece = 65536;
// Pieces the package hash may lag behind the unpacking: 1 MiB, whatever the package's size.
constexpr std::size_t kRingPieces = 16;
constexpr std::uint32_t kManifestLimit = 8388608;
constexpr std::size_t kEngineFileLimit = 2048;

// The package stream with its running hash and the bytes the release still allows. The length
// field and manifest are hashed on the calling thread, the bodies on the ring's helper thread.
class PackageReader {
public:
    PackageReader(CatalogStream stream, std::int64_t bytes) : stream_(std::move(stream)), remaining_(bytes) {}

    std::int64_t remaining() const { return remaining_; }

    // Exactly n bytes of the package, within what the release declares.
    void readExact(char* buffer, std::size_t n) {
        fill(buffer, n);
        hash_.update(buffer, n);
    }

    // From here on the package hash runs beside the caller.
    void startBodies() { bodies_.emplace(std::move(hash_), kPiece, kRingPieces); }

    // The next n bytes (at most one piece) of the bodies, handed to the package hash; they stay
    // valid until the next call.
    std::string_view readBody(std::size_t n) {
        char* buffer = bodies_->nextBuffer();
        fill(buffer, n);
        bodies_->submit(n);
        return std::string_view(buffer, n);
    }

    // Whether the declared size was used up exactly, nothing follows it, and the digest holds.
    bool verify(const std::string& sha256) {
        char extra;
        return remaining_ == 0 && stream_.read(&extra, 1) == 0 && bodies_->finishHex() == sha256;
    }

private:
    void fill(char* buffer, std::size_t n) {
        require(remaining_ >= 0 && static_cast<std::uint64_t>(remaining_) >= n, "Runtime package size mismatch");
        remaining_ -= static_cast<std::int64_t>(n);
        for (std::size_t filled = 0; filled < n;) {
            const std::size_t count = stream_.read(buffer + filled, std::min(kPiece, n - filled));
            require(count != 0, "Incomplete runtime package");
            filled += count;
        }
    }

    CatalogStream stream_;
    std::int64_t remaining_;
    korvel::Sha256 hash_;
    std::optional<korvel::RingSha256> bodies_;  // last, so its helper is joined first
};

std::uint32_t littleEndian(const unsigned char bytes[4]) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Folders are created before files, in set order. Names that differ only in case are one name
// on the systems packages are also made for, so they conflict here too: the first folder that
// matches an earlier one differs from it only in its last element, so each folder is compared
// with its earlier siblings only, and only the siblings along the current path are kept.
// folderKeys gets the keys of the folders that a file of the package names in another case.
void createFolders(StagingFolder& staging, const RuntimeManifest& manifest, std::set<std::u32string>& folderKeys) {
    std::set<std::u32string> fileKeys;
    for (const RuntimeFile& file : manifest.files) {
        fileKeys.insert(caseKey(file.path));
    }
    std::vector<std::set<std::u32string>> siblings(1);  // the names met so far below each folder of the path
    manifest.folders.forEach([&](std::string_view folder) {
        const std::string text = pathText(folder);
        siblings.resize(static_cast<std::size_t>(std::count(text.begin(), text.end(), '/')) + 1);
        std::error_code error;
        const bool made = siblings.back().insert(caseKey(text.substr(text.rfind('/') + 1))).second &&
                          fs::create_directory(staging.path / folder, error);
        if (error && error != std::errc::file_exists) {
            throw fs::filesystem_error("create_directory", staging.path / folder, error);
        }
        if (!made) {
            throw std::runtime_error("Conflicting runtime folder: " + text);
        }
        staging.created.folders.insert(folder);
        siblings.emplace_back();
        std::u32string key = caseKey(text);
        if (fileKeys.count(key) != 0) {
            folderKeys.insert(std::move(key));
        }
    });
}

void unpackFile(PackageReader& reader, StagingFolder& staging, const RuntimeFile& file,
                const std::set<std::u32string>& folderKeys) {
    const std::string text = pathText(file.path);
    const BodyCopy copy = folderKeys.count(caseKey(text)) != 0
                              ? BodyCopy::NotCreated
                              : unpackBody(staging, file, kPiece, [&](std::size_t n) { return reader.readBody(n); });
    switch (copy) {
        case BodyCopy::Done:
            return;
        case BodyCopy::NotCreated:
            throw std::runtime_error("Cannot create " + text);
        case BodyCopy::NotWritten:
            throw std::runtime_error("Cannot write runtime data");
        case BodyCopy::WrongDigest:
            throw std::runtime_error("Invalid SHA-256 for " + text);
    }
}

void checkEngineFile(std::string_view catalog, const Release& release, const StagingFolder& staging) {
    const korvel::Json engine =
        readCatalogJson(pathText(staging.path / "KorvelRuntime.json"), kEngineFileLimit, nullptr);
    require(engine.getString("version", "") == release.version, "KorvelRuntime.json version mismatch");
    if (!officialChannel(catalog).empty()) {
        require(engine.getString("channel", "") == release.channel, "KorvelRuntime.json channel mismatch");
    }
}

}  // namespace

StagingFolder::StagingFolder(fs::path folder) : path(std::move(folder)) {}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : path(std::move(other.path)),
      created(std::move(other.created)),
      owned(std::exchange(other.owned, false)),
      recordWritten(other.recordWritten) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
    if (this != &other) {
        rollBack();
        path = std::move(other.path);
        created = std::move(other.created);
        owned = std::exchange(other.owned, false);
        recordWritten = other.recordWritten;
    }
    return *this;
}

StagingFolder::~StagingFolder() { rollBack(); }

void StagingFolder::rollBack() noexcept {
    if (!owned) {
        return;
    }
    owned = false;
    try {
        deleteRuntimeFiles(path, created, recordWritten);
    } catch (...) {
        // What cannot be removed stays for the user to see.
    }
}

void fetchRuntimePackage(std::string_view catalog, const Release& release, StagingFolder& staging,
                         const fs::path& finalFolder) {
    PackageReader reader(openCatalogStream(catalog, "packages/" + release.sha256 + ".korvel-runtime", nullptr),
                         release.bytes);
    unsigned char lengthField[4];
    reader.readExact(reinterpret_cast<char*>(lengthField), sizeof lengthField);
    const std::uint32_t manifestSize = littleEndian(lengthField);
    require(manifestSize >= 1 && manifestSize <= kManifestLimit, "Invalid runtime manifest size");
    std::string manifestText(manifestSize, '\0');
    reader.readExact(manifestText.data(), manifestText.size());
    const korvel::Json manifestJson = korvel::Json::parse(manifestText);
    manifestText = std::string();
    const RuntimeManifest manifest = parseRuntimeManifest(manifestJson, release.version);
    require(static_cast<std::uint64_t>(reader.remaining()) == manifest.totalBytes, "Runtime package length mismatch");

    std::set<std::u32string> folderKeys;
    createFolders(staging, manifest, folderKeys);
    reader.startBodies();
    for (const RuntimeFile& file : manifest.files) {
        unpackFile(reader, staging, file, folderKeys);
    }
    require(reader.verify(release.sha256), "Runtime package failed SHA-256 or size verification");
    checkEngineFile(catalog, release, staging);
    writeManagedRecord(staging, manifestJson, finalFolder);
}

void deleteRuntimeFiles(const fs::path& folder, const RuntimeManifest& manifest, bool withRecord) {
    for (const RuntimeFile& file : manifest.files) {
        fs::remove(folder / file.path);
    }
    manifest.folders.forEachInnerFirst([&folder](std::string_view inner) { fs::remove(folder / inner); });
    if (withRecord) {
        fs::remove(folder / kManagedRecordName);
    }
    fs::remove(folder);
}

}  // namespace hub

/*
 * Checks a hub package and unpacks it through one open descriptor. The package is a four-byte
 * little-endian length, a JSON manifest of that length, then the file bodies back to back in
 * manifest order. Verification hashes everything while keeping the head, and parses the manifest
 * only after the digest has matched. The manifest's sizes then give the place of each body, both
 * for the metadata check and for the unpack, so the order of its files must be kept.
 */
#include "runtimes/hub_package.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/sha256.h"
#include "core/version.h"
#include "platform/files.h"
#include "platform/volume.h"
#include "runtimes/case_key.h"
#include "runtimes/install_files.h"
#include "runtimes/runtime_path.h"
#include "runtimes/unpack_body.h"

namespace hub {

namespace fs = std::filesystem;
namespace platform = korvel::platform;

namespace {

constexpr std::size_t kPiece = 1048576;
constexpr std::uint32_t kManifestLimit = 8388608;
constexpr std::uint64_t kMetadataLimit = 4096;
constexpr const char* kInvalidPackage = "Invalid Hub update package";
constexpr const char* kInstallFailed = "Korvel Hub installation failed";

// The bytes 01 02 00 00 give 1 + 2 * 256 = 513. Each byte is widened to unsigned before its shift,
// as a high last byte shifted by 24 would not fit a signed int.
std::uint32_t littleEndian(const unsigned char bytes[4]) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool isRootLauncher(std::string_view path) { return path == "korvel" || path == "KorvelHub"; }

// The manifest's files all lie in the one version folder, or are the root launchers.
RuntimeManifest parseHubManifest(const korvel::Json& manifest, const std::string& version) {
    require(manifest.getString("format", "") == kHubPackageFormat && manifest.getString("version", "") == version,
            kInvalidPackage);
    const std::string folder = "versions/" + version + "/";
    RuntimeManifest result;
    std::set<std::u32string> seen;
    for (const korvel::Json& entry : manifest.at("files").asArray()) {
        RuntimeFile file;
        file.path = checkRuntimePath(entry.at("path").asString(), true).native();
        const std::int64_t bytes = entry.at("bytes").asInt();
        file.sha256 = entry.getString("sha256", "");
        // The insert fails for a path whose case key was already seen, which refuses duplicates.
        // The sign of bytes is tested here because the cast below would turn -1 into 2^64 - 1.
        require((file.path.starts_with(folder) || isRootLauncher(file.path)) && seen.insert(caseKey(file.path)).second &&
                    korvel::isSha256Hex(file.sha256) && bytes >= 0,
                kInvalidPackage);
        file.bytes = static_cast<std::uint64_t>(bytes);
        // Sizes that wrap past 2^64 could add up to the package's real length.
        require(file.bytes <= std::numeric_limits<std::uint64_t>::max() - result.totalBytes, kInvalidPackage);
        result.totalBytes += file.bytes;
        // "versions/1.2.0/hub-assets/uiVS.spv" gives the folder "versions/1.2.0/hub-assets"; a
        // root launcher has no slash and gives an empty name.
        const std::size_t slash = file.path.rfind('/');
        result.folders.insert(std::string_view(file.path).substr(0, slash == std::string::npos ? 0 : slash));
        result.files.push_back(std::move(file));
    }
    // The version folder is part of the comparison, so a root launcher "korvel" does not stand in
    // for the required "versions/1.2.0/korvel".
    for (const std::string& required : requiredHubFiles()) {
        require(std::any_of(result.files.begin(), result.files.end(),
                            [&](const RuntimeFile& file) { return file.path == folder + required; }),
                kInvalidPackage);
    }
    return result;
}

// The version folder's KorvelHub.json, read at its place in the package and checked against
// the manifest's digest of it.
void checkHubMetadata(const HubPackage& package) {
    const std::string name = "versions/" + package.version + "/KorvelHub.json";
    // Adds up the sizes of the files listed before the metadata: with bodies starting at 1004 and
    // two earlier files of 300 and 50 bytes, the metadata is read at 1354.
    std::uint64_t offset = package.bodiesOffset;
    for (const RuntimeFile& file : package.manifest.files) {
        if (file.path != name) {
            offset += file.bytes;
            continue;
        }
        // Checked before the string is allocated, as the size comes from the manifest and could be
        // as large as the package.
        require(file.bytes <= kMetadataLimit, "Missing Hub installer metadata");
        std::string text(file.bytes, '\0');
        // This is a second read of the file, after the hash pass, so the bytes are hashed again
        // before they are parsed.
        require(platform::readExactlyAt(package.chain.file, offset, text.data(), text.size()) &&
                    korvel::sha256Hex(text) == file.sha256,
                "Missing Hub installer metadata");
        std::string version;
        try {
            version = korvel::Json::parse(text).getString("version", "");
        } catch (const std::exception&) {
            throw std::runtime_error("Missing Hub installer metadata");
        }
        require(version == package.version, "Hub installer version does not match the catalog");
        return;
    }
    throw std::runtime_error("Missing Hub installer metadata");
}

}  // namespace

// The array's length is part of the return type, so adding a file here means changing the header
// too. A package lacking a file named here is refused by parseHubManifest.
std::array<std::string, 7> requiredHubFiles() {
    return {"KorvelHub",       "korvel", "KorvelMcp", "KorvelHub.json", "hub-assets/nocturne.theme",
            "hub-assets/uiVS.spv", "hub-assets/uiPS.spv"};
}

platform::PathChain lockHubPackage(const fs::path& path) {
    const std::string& text = path.native();
    // A NUL would end the path early in a system call, which would then open another file than the
    // one checked. The comparison with the normal form refuses spellings such as "/a/../b" and
    // "/a//b".
    require(path.is_absolute() && text.find('\0') == std::string::npos && !text.ends_with('/') &&
                path.lexically_normal().native() == text && platform::isOnLocalDrive(path),
            "Expected a local Hub installer");
    platform::PathChain chain = platform::openPathChain(path);
    // Tested before the general failure below, which would otherwise hide this message.
    require(chain.failure != platform::PathChain::Failure::Unsafe, "Unsafe Hub installer path");
    require(chain.failure == platform::PathChain::Failure::None, "Cannot lock the Hub installer");
    return chain;
}

HubPackage verifyHubPackage(const fs::path& path, const Release& release) {
    HubPackage package;
    package.chain = lockHubPackage(path);
    package.version = release.version;
    const std::optional<platform::FileStatus> status = platform::fileStatus(package.chain.file);
    const char* mismatch = "Hub installer SHA-256 mismatch";
    // The positive test guards the cast: a negative size would become a huge unsigned number.
    require(status && release.bytes > 0 && status->size == static_cast<std::uint64_t>(release.bytes), mismatch);

    // One pass hashes the whole package and keeps its head: the length field and the manifest.
    korvel::Sha256 hash;
    std::string head;
    // Only the length field is wanted at first; once its four bytes are in, the target grows by
    // the manifest's size. A field of 600 makes it 604, and the inner loop takes 4 bytes and then
    // 600 from the same piece. A manifest longer than a piece goes on filling from the next one.
    std::size_t wanted = 4;
    std::vector<char> piece(kPiece);
    for (std::uint64_t offset = 0; offset < status->size;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, status->size - offset));
        require(platform::readExactlyAt(package.chain.file, offset, piece.data(), n), mismatch);
        hash.update(piece.data(), n);
        for (std::size_t used = 0; head.size() < wanted && used < n;) {
            const std::size_t take = std::min(n - used, wanted - head.size());
            head.append(piece.data() + used, take);
            used += take;
            if (head.size() == 4) {
                // The cap bounds the memory the head can take whatever the length field says. The
                // real value is tested after the loop, where one above the limit is refused.
                wanted += std::min(littleEndian(reinterpret_cast<const unsigned char*>(head.data())), kManifestLimit);
            }
        }
        offset += n;
    }
    require(korvel::isSha256Hex(release.sha256) && hash.finishHex() == release.sha256, mismatch);

    require(head.size() >= 4, kInvalidPackage);
    const std::uint32_t manifestSize = littleEndian(reinterpret_cast<const unsigned char*>(head.data()));
    // The head comes out shorter than the field promises when the package ends inside its
    // manifest. A size of zero is refused as well.
    require(manifestSize >= 1 && manifestSize <= kManifestLimit && head.size() == 4 + std::size_t{manifestSize},
            kInvalidPackage);
    try {
        package.manifest = parseHubManifest(korvel::Json::parse(std::string_view(head).substr(4)), release.version);
    } catch (const std::exception&) {
        // Errors from the JSON parser, the path check and the manifest rules all reach the caller
        // as this one message.
        throw std::runtime_error(kInvalidPackage);
    }
    package.bodiesOffset = head.size();
    // The subtraction cannot wrap, as the head was read from within these bytes. Equality refuses
    // both missing bodies and extra bytes after the last one.
    require(status->size - package.bodiesOffset == package.manifest.totalBytes, kInvalidPackage);
    checkHubMetadata(package);
    return package;
}

void unpackHubPackage(const HubPackage& package, StagingFolder& staging) {
    package.manifest.folders.forEach([&](std::string_view folder) {
        // create_directory returns false for a folder that already exists, so that stops the
        // install. It makes one level only, so a parent has to come before its children.
        require(fs::create_directory(staging.path / folder), kInstallFailed);
        staging.created.folders.insert(folder);
    });
    std::vector<char> piece(kPiece);
    std::uint64_t offset = package.bodiesOffset;
    // The package can be written in place while it is open: only the digests of the hash pass
    // count, and unpackBody checks each body against them.
    const BodyReader read = [&](std::size_t n) {
        // The buffer holds kPiece bytes, the same number handed to unpackBody as its piece size; n
        // must not exceed it. The returned view lasts only until the next read overwrites the
        // buffer.
        require(platform::readExactlyAt(package.chain.file, offset, piece.data(), n), kInstallFailed);
        offset += n;
        return std::string_view(piece.data(), n);
    };
    for (const RuntimeFile& file : package.manifest.files) {
        require(unpackBody(staging, file, kPiece, read) == BodyCopy::Done, kInstallFailed);
    }
    // Flushed before returning, because installHubPackage next renames these files into place and
    // their contents should be on disk by then.
    require(platform::syncFileSystem(staging.path), kInstallFailed);
}

}  // namespace hub

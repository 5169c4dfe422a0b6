/*
 * Downloads a project's cover by the hash in its record and returns the bytes only after they
 * match that record. A mismatch throws, so a caller never gets a partial or different picture.
 */
#include "cloud/project_cover.h"

#include <stdexcept>

#include "cloud/cloud_id.h"
#include "cloud/cloud_token.h"
#include "core/sha256.h"
#include "platform/png.h"

namespace korvel::cloud {

void checkCoverBlob(std::string_view bytes, const Json& cover) {
    // The cheap size and signature tests come first, so the hash runs only when both hold.
    if (static_cast<std::int64_t>(bytes.size()) != cover.at("bytes").asInt() ||
        !platform::startsWithPngSignature(bytes) || sha256Hex(bytes) != cover.at("sha256").asString()) {
        throw std::runtime_error("Invalid Korvel Cloud project cover");
    }
}

std::string fetchCover(std::string_view projectId, const Json& cover, std::string_view token) {
    const std::string path = projectPath(projectId, "blobs/" + cover.at("sha256").asString());
    std::string bytes = download(path, token, static_cast<std::uint64_t>(cover.at("bytes").asInt()));
    checkCoverBlob(bytes, cover);
    return bytes;
}

}  // namespace korvel::cloud

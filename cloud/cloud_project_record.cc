/*
 * Copies one project object of a server reply into a new record that holds just the members named
 * here, so anything else in the reply is not carried along. The id is checked before the record is
 * built. The cover is judged apart from the rest, since a bad one is dropped while the project
 * itself is kept.
 */
#include <cstdint>
#include <stdexcept>

#include "cloud/cloud_id.h"
#include "cloud/cloud_projects.h"
#include "core/sha256.h"

namespace hub {
namespace {

// In bytes, with both ends allowed: 8 and 16777216 pass, 7 and 16777217 leave the cover out.
constexpr std::int64_t kSmallestCover = 8;
constexpr std::int64_t kLargestCover = 16 * 1024 * 1024;

// The cover is only an offer of a picture: a malformed one is left out, never an error.
bool isWholeCover(const korvel::Json& cover) {
    if (cover.kind() != korvel::Json::Kind::Object) {
        return false;
    }
    const korvel::Json::Object& members = cover.asObject();
    const auto sha256 = members.find("sha256");
    const auto bytes = members.find("bytes");
    // The order of the tests matters: each iterator is compared with end() before it is
    // dereferenced, and the kind is tested before asString or asInt reads the value.
    return sha256 != members.end() && sha256->second.kind() == korvel::Json::Kind::String &&
           korvel::isSha256Hex(sha256->second.asString()) && bytes != members.end() &&
           bytes->second.kind() == korvel::Json::Kind::Int && bytes->second.asInt() >= kSmallestCover &&
           bytes->second.asInt() <= kLargestCover;
}

}  // namespace

korvel::Json parseCloudProject(const korvel::Json& element) {
    std::string id = element.getString("id", "");
    if (!korvel::cloud::isUuid(id)) {
        throw std::runtime_error("Invalid project ID from Korvel Cloud");
    }
    korvel::Json record = korvel::Json::Object{
        {"id", std::move(id)},
        {"name", element.at("name").asString()},
        {"role", element.getString("role", "")},
        {"revision", element.getInt("revision", 0)},
        {"published", element.getInt("published", 0)},
    };
    if (element.contains("cover") && isWholeCover(element.at("cover"))) {
        const korvel::Json& cover = element.at("cover");
        record.member("cover") = korvel::Json::Object{{"bytes", cover.at("bytes")}, {"sha256", cover.at("sha256")}};
    }
    return record;
}

}  // namespace hub

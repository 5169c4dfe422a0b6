/*
 * Decides whether a project is a Cloud working copy from where its manifest lies. The expected
 * layout is Projects, a hash of server and project id, Author or Published, a revision number,
 * then the manifest. isCloudWorkingCopy checks the whole path against the record, so endpoint,
 * cloud id, role and revision must be filled in before it is called. isCloudCopyEntry is a looser
 * test on a settings entry that looks at the shape of the path alone.
 */
#include <charconv>
#include <cstdint>
#include <string>

#include "core/ascii.h"
#include "core/hub_home.h"
#include "core/project.h"
#include "core/sha256.h"
#include "core/text.h"
#include "core/utf8.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAuthorFolder = "Author";
constexpr std::string_view kPublishedFolder = "Published";

// A revision folder name: digits only, no leading zero, within a signed 64-bit integer.
std::int64_t revisionFolder(std::string_view name) {
    if (name.empty() || name.front() == '0' || name.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // A number that overflows, such as 9223372036854775808, gives 0 like other bad names, which is
    // below the smallest revision.
    return error == std::errc() && end == name.data() + name.size() ? value : 0;
}

}  // namespace

bool Project::isLinkedTo(std::string_view origin, std::string_view id) const {
    return exists && cloudId == id && endpoint == origin && revision > 0 &&
           korvel::equalsIgnoringCase(file.filename().native(), kManifestName);
}

bool Project::isCloudWorkingCopy() const {
    const std::string_view kind = role == "Published" ? kPublishedFolder : kAuthorFolder;
    const fs::path revisionDir = file.parent_path();
    const fs::path kindDir = revisionDir.parent_path();
    if (!korvel::equalsIgnoringCase(file.filename().native(), kManifestName) ||
        !korvel::equalsIgnoringCase(kindDir.filename().native(), kind)) {
        return false;
    }
    const std::int64_t folderRevision = revisionFolder(revisionDir.filename().native());
    // At revision 5 an Author folder may be named 1 to 5, because a draft can advance in the
    // folder it was checked out to; a Published folder must be named 5.
    if (folderRevision < 1 || folderRevision > revision || (kind == kPublishedFolder && folderRevision != revision)) {
        return false;
    }
    // The editor checks Cloud projects out beside the default storage folder, whichever is in force,
    // through the data folder as spelled or as resolved.
    const fs::path checkouts = fs::path("Projects") / korvel::sha256Hex(endpoint + "\n" + cloudId) / kind;
    return kindDir == defaultHubHome().parent_path() / checkouts ||
           kindDir == spelledDefaultHubHome().parent_path() / checkouts;
}

bool isCloudCopyEntry(const korvel::Json& entry) {
    if (entry.getBool("hidden", false)) {
        return false;
    }
    const fs::path kindDir = korvel::fromUtf8(entry.getString("file", "")).parent_path().parent_path();
    const std::string kind = kindDir.filename().native();
    // 64 is the length of a SHA-256 in hexadecimal; the characters themselves are not examined.
    return (korvel::equalsIgnoringCase(kind, kAuthorFolder) || korvel::equalsIgnoringCase(kind, kPublishedFolder)) &&
           korvel::utf16Length(kindDir.parent_path().filename().native()) == 64;
}

}  // namespace hub

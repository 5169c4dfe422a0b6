// Which local projects count as copies of the account's Cloud projects, and the Cloud-only
// entries listed for the rest.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "gui/view.h"

namespace hub {
namespace {

// Checks the rules that match local projects with an account's Cloud projects, using hand-built
// values with no server, view or files. One helper makes a profile with a single Cloud project,
// the other a local copy of it, and each test varies a field or two. Linking comes first, and
// relinkProjects then lists the Cloud projects that no local copy links to. The last test covers
// lowerKey, which must not depend on the process locale.
constexpr const char* kServer = "https://cloud.example";
constexpr const char* kId = "0b5e7e2c-0000-4000-8000-000000000001";
constexpr const char* kOther = "0b5e7e2c-0000-4000-8000-000000000002";

Profile profileWith(const std::string& role, std::int64_t revision, std::int64_t published) {
    Profile profile;
    profile.email = "a@example.com";
    profile.server = kServer;
    profile.projects[kId] = CloudProject{"Space", role, revision, published, "", 0};
    return profile;
}

Project copy(const std::string& kind, std::int64_t revision) {
    Project project;
    project.file = "/projects/space/Game.korvelproj";
    // The lower-case name differs from the profile's "Space", so the relinking test can tell the
    // local entry from the Cloud-only one.
    project.name = "space";
    project.exists = true;
    project.endpoint = kServer;
    project.cloudId = kId;
    // On a local copy this field holds the kind, "Draft" or "Published", whereas on a Cloud
    // project it holds the account's role, such as "owner".
    project.role = kind;
    project.revision = revision;
    return project;
}

TEST(CloudLinksTest, TheRoleDecidesWhichLocalCopiesLink) {
    // A viewer links only through a published copy at the Cloud project's own revision: 7 against
    // 7 links, 7 against 8 does not, even where 7 is the published one. Owners and editors link
    // through a draft, which may lag behind, as 4 against 9 does. An unknown role such as "guest"
    // links nothing.
    const struct {
        const char* role;
        std::int64_t cloudRevision, published;
        const char* kind;
        std::int64_t localRevision;
        bool linked;
    } cases[] = {
        {"viewer", 7, 7, "Published", 7, true},
        {"viewer", 8, 8, "Published", 7, false},  // the owner published revision 8
        {"viewer", 8, 7, "Published", 7, false},
        {"viewer", 7, 7, "Draft", 7, false},
        {"owner", 9, 3, "Draft", 4, true},
        {"editor", 9, 3, "Draft", 9, true},
        {"owner", 9, 3, "Published", 3, false},
        {"guest", 9, 3, "Draft", 9, false},
    };
    for (const auto& c : cases) {
        const Profile profile = profileWith(c.role, c.cloudRevision, c.published);
        EXPECT_EQ(linkedCloudProject(profile, copy(c.kind, c.localRevision)) != nullptr, c.linked)
            << c.role << " " << c.kind << " r" << c.localRevision;
    }
}

TEST(CloudLinksTest, OtherServersIdsAndMissingManifests) {
    const Profile profile = profileWith("owner", 5, 0);
    Project elsewhere = copy("Draft", 5);
    // Each copy here differs from a linking one in a single field, so every null result has one
    // cause.
    elsewhere.endpoint = "https://other.example";
    EXPECT_EQ(linkedCloudProject(profile, elsewhere), nullptr);
    Project unknown = copy("Draft", 5);
    unknown.cloudId = kOther;
    EXPECT_EQ(linkedCloudProject(profile, unknown), nullptr);
    Project local = copy("Draft", 5);
    local.cloudId.clear();
    EXPECT_EQ(linkedCloudProject(profile, local), nullptr);
    // Without a manifest on disk the role does not matter.
    Project gone = copy("Published", 1);
    gone.exists = false;
    EXPECT_NE(linkedCloudProject(profile, gone), nullptr);
}

TEST(CloudLinksTest, CurrentAndUnavailableAndNewerDraft) {
    const Profile profile = profileWith("owner", 5, 0);
    EXPECT_NE(currentCloudProject(profile, copy("Draft", 5)), nullptr);
    // A copy is current only when its revision equals the Cloud project's, so 6 against 5 does not
    // count even though it is the higher number.
    EXPECT_EQ(currentCloudProject(profile, copy("Draft", 6)), nullptr);

    EXPECT_FALSE(isCloudProjectUnavailable(profile, copy("Draft", 5)));
    EXPECT_TRUE(isCloudProjectUnavailable(profile, copy("Published", 5)));
    // With a default profile there is no account to compare against, so the same copy is not
    // reported as unavailable.
    EXPECT_FALSE(isCloudProjectUnavailable(Profile(), copy("Published", 5)));
    Project unknown = copy("Draft", 5);
    unknown.cloudId = kOther;
    EXPECT_TRUE(isCloudProjectUnavailable(profile, unknown));
}

TEST(CloudLinksTest, RelinkingListsEachUnlinkedCloudProjectOnce) {
    Profile profile = profileWith("owner", 9, 3);
    profile.projects[kOther] = CloudProject{"Moon", "viewer", 2, 2, "", 0};
    std::vector<Project> projects{copy("Published", 3)};  // an owner's published copy does not link
    relinkProjects(profile, projects);
    // The second pass must replace the entries added by the first. One local copy and two Cloud
    // projects give three entries both times, not five.
    relinkProjects(profile, projects);
    ASSERT_EQ(projects.size(), 3u);
    EXPECT_EQ(projects[0].name, "space");
    // Cloud-only entries follow in ascending id order.
    EXPECT_EQ(projects[1].cloudId, kId);
    EXPECT_EQ(projects[1].name, "Space");
    EXPECT_TRUE(projects[1].file.empty());
    EXPECT_EQ(projects[1].endpoint, kServer);
    EXPECT_EQ(projects[1].revision, 9);
    EXPECT_EQ(projects[1].role, "owner");
    EXPECT_FALSE(projects[1].exists);
    EXPECT_EQ(projects[2].cloudId, kOther);

    // Once the copy links, its Cloud project is no longer listed apart.
    projects[0] = copy("Draft", 9);
    relinkProjects(profile, projects);
    // The draft now stands for kId, so only the local entry and the one for kOther remain.
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[1].cloudId, kOther);

    // A profile without projects removes the Cloud-only entries and keeps the local project.
    relinkProjects(Profile(), projects);
    EXPECT_EQ(projects.size(), 1u);
}

TEST(LowerKeyTest, LowersTheSameWayInEveryLocale) {
    // The plain "I" matters under the Turkish locale, whose own rules lower it to a dotless
    // letter. The accented, Greek and Cyrillic rows show that more than ASCII is lowered.
    const struct {
        const char* text;
        const char* key;
    } cases[] = {{"Space Game", "space game"}, {"ÉCOLE", "école"}, {"ΣΟΦΊΑ", "σοφία"},
                 {"МОСКВА", "москва"},         {"I", "i"},          {"", ""}};
    // The user's locale, where the machine has it, changes nothing.
    for (const char* locale : {"C", "tr_TR.UTF-8", "C.UTF-8"}) {
        // Where a locale is not installed, setlocale returns null and leaves the current one in
        // force, so that round merely repeats the checks.
        std::setlocale(LC_ALL, locale);
        for (const auto& c : cases) EXPECT_EQ(lowerKey(c.text), c.key) << locale << " " << c.text;
    }
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_ALL, "C");
    try {
        // The byte C3 opens a two-byte sequence, and the bracket after it is not a continuation
        // byte.
        lowerKey("bad \xC3(");
        ADD_FAILURE() << "invalid UTF-8 was lowered";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid UTF-8 path");
    }
}

}  // namespace
}  // namespace hub

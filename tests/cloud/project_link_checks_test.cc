// The checks of project links and of the files and answers that come back from outside: the
// link text, the editor's link result file, the local copy to reuse and the prompt texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cloud/project_links.h"
#include "tests/support/failure.h"
#include "tests/support/project_folder.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

// Lower case matters: the same kind of id in capitals is refused in a link.
constexpr const char* kId = "0123abcd-4567-89ef-0123-456789abcdef";
constexpr const char* kOrigin = "https://cloud.example.test";
// Two messages tell the stages apart. This one is for a link whose outer form is wrong: bad
// characters, excess length or a malformed cloud id. kInvalidGit is for a link that gets as far as
// the check of its Git parameters.
constexpr const char* kCredentials = "Expected a Korvel project link without credentials";
constexpr const char* kInvalidGit =
    "Invalid Korvel link. Use a plain HTTPS Git URL and a relative .korvelproj path, without credentials or URL "
    "parameters.";
constexpr const char* kBadResult = "The editor did not return a valid absolute project path";

TEST(ProjectLinkCheck, RefusesLinksThatAreNotStrictlyWellFormed) {
    const std::string git = "korvel-project://open?repo=https%3A%2F%2Fgit.example.test%2Fteam%2Forbit.git";
    const std::string cloud = std::string("korvel-project://cloud/") + kId;
    const std::string host = "korvel-project://open?repo=https://git.example.test/";
    struct Case {
        std::string link;
        std::string message;
    };
    // An accepted link is expected to give kNoFailure, so good and bad links share one loop. The
    // two long links are filled up to exact sizes: at 4,096 bytes the link still reaches the Git
    // check and gets its message, while at 4,097 it is refused for its length. The first case of
    // all is the plain cloud link, so the later ones that add a space or a slash to it fail for
    // that one character.
    const std::vector<Case> cases = {
        {cloud, kNoFailure},
        {"korvel-project://open?repo=https://git.example.test/team/orbit", kNoFailure},
        {git + "&project=Game.korvelproj", kNoFailure},
        {"korvel-project://open?repo=https://git.example.test/team/orbit&x", kInvalidGit},
        {"korvel-project://open?repo=https://git.example.test/a%zz", "Invalid percent escape in Korvel link."},
        {cloud + " ", kCredentials},
        {"korvel-project://open?repo=https://git.example.test/team/or\tbit", kCredentials},
        {"korvel-project://open?repo=https://git.example.test/team/\xC3\xA9", kCredentials},
        {host + std::string(4096 - host.size(), 'a'), kInvalidGit},
        {host + std::string(4097 - host.size(), 'a'), kCredentials},
        {"korvel-project://cloud/0123ABCD-4567-89EF-0123-456789ABCDEF", kCredentials},
        {cloud + "/", kCredentials},
        {"korvel-project://cloud/", kCredentials},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { hub::checkProjectLink(c.link); }), c.message) << c.link;
    }
    // The type matters as well as the text, because callers can catch std::invalid_argument apart
    // from other failures.
    EXPECT_THROW(hub::checkProjectLink(cloud + "/"), std::invalid_argument);
}

TEST(ProjectLinkCheck, ResultFilesGetARandomGuidInRegistryForm) {
    const std::string first = hub::linkResultName();
    const std::string second = hub::linkResultName();
    EXPECT_NE(first, second);
    // The length is 8 for "resolve-", 38 for the GUID in its braces and 4 for ".txt", 50 in all.
    // It is an ASSERT because the substr and the loop below depend on it.
    ASSERT_EQ(first.size(), std::string("resolve-").size() + 38 + std::string(".txt").size());
    EXPECT_TRUE(first.starts_with("resolve-{") && first.ends_with("}.txt")) << first;
    // Skips the 9 characters of "resolve-{" and takes the 36 between the braces.
    const std::string guid = first.substr(9, 36);
    for (std::size_t i = 0; i < guid.size(); ++i) {
        // Hyphens at these places split the GUID into groups of 8, 4, 4, 4 and 12. The other 32
        // characters must be capital hexadecimal digits, unlike the lower-case ids in links.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        EXPECT_EQ(guid[i] == '-', hyphen) << first;
        if (!hyphen) {
            EXPECT_NE(std::string("0123456789ABCDEF").find(guid[i]), std::string::npos) << first;
        }
    }
}

class LinkResult : public korvel::testing::TempHome {};

TEST_F(LinkResult, AcceptsOnlyOneAbsoluteManifestPathWithoutLineBreaks) {
    const fs::path manifest = korvel::testing::writeProject(root / "Orbit");
    // Both files exist, so the name alone decides: the suffix matches in capitals too, but a name
    // that is nothing except the suffix is refused.
    korvel::testing::writeFile(root / "Other" / "Game.KORVELPROJ", "korvel-project 3\n");
    korvel::testing::writeFile(root / "Other" / ".korvelproj", "korvel-project 3\n");
    struct Case {
        std::string content;
        std::string outcome;
    };
    // The file must hold the path and nothing else, so a line break, a NUL or a byte order mark is
    // refused, not trimmed. The path must also be absolute and lead to an existing manifest file,
    // not a folder. The long case is 131,073 bytes, one more than 128 KiB. Bytes that are not
    // UTF-8 get a message of their own.
    const std::vector<Case> cases = {
        {manifest.string(), manifest.string()},
        {(root / "Other" / "Game.KORVELPROJ").string(), (root / "Other" / "Game.KORVELPROJ").string()},
        {manifest.string() + "\n", kBadResult},
        {manifest.string() + "\r", kBadResult},
        {manifest.string() + std::string(1, '\0'), kBadResult},
        {"\xEF\xBB\xBF" + manifest.string(), kBadResult},
        {"Orbit/Game.korvelproj", kBadResult},
        {(root / "Other" / ".korvelproj").string(), kBadResult},
        {(root / "Orbit").string(), kBadResult},
        {(root / "Missing" / "Game.korvelproj").string(), kBadResult},
        {"", kBadResult},
        {"/" + std::string(131072, 'a'), kBadResult},
        {"/tmp/\xFF.korvelproj", "Invalid UTF-8 path"},
    };
    const fs::path result = root / "resolve.txt";
    for (const Case& c : cases) {
        korvel::testing::writeFile(result, c.content);
        // outcomeOf yields the returned path or the failure's message, so one column covers both.
        // The case is cut to 80 bytes in the report because one of them is huge.
        EXPECT_EQ(korvel::testing::outcomeOf([&] { return hub::readResolvedProject(result); }), c.outcome)
            << c.content.substr(0, 80);
    }
}

TEST_F(LinkResult, RefusesMissingLinkedAndSharedFiles) {
    const fs::path manifest = korvel::testing::writeProject(root / "Orbit");
    korvel::testing::writeFile(root / "real.txt", manifest.string());
    // Each link leads to the same valid text that is accepted from real.txt at the end, so the
    // content cannot be the cause of a refusal.
    fs::create_symlink(root / "real.txt", root / "link.txt");
    korvel::testing::writeFile(root / "shared.txt", manifest.string());
    // The second name is what spoils shared.txt: its link count becomes 2, and it is refused even
    // under its first name.
    fs::create_hard_link(root / "shared.txt", root / "shared-too.txt");
    fs::create_directories(root / "folder.txt");
    for (const char* name : {"missing.txt", "link.txt", "shared.txt", "folder.txt"}) {
        EXPECT_EQ(failureOf([&] { hub::readResolvedProject(root / name); }), kBadResult) << name;
    }
    EXPECT_EQ(hub::readResolvedProject(root / "real.txt"), manifest);
}

TEST(WorkingCopyQuestion, NamesTheCopyAndBothDraftsWhenCloudIsAhead) {
    hub::Project copy;
    copy.endpoint = kOrigin;
    copy.file = "/home/ada/Orbit/Game.korvelproj";
    copy.revision = 3;
    EXPECT_EQ(hub::workingCopyQuestion(copy, 5),
              "Open this working copy in Korvel Editor?\n\nhttps://cloud.example.test\n"
              "/home/ada/Orbit/Game.korvelproj\n\nThis copy is based on draft 3. Cloud has draft 5.\n"
              "Use Get latest from Cloud in Hub to update it separately.\n\nContinue only if you trust this project.");
    // With equal drafts the paragraph about the newer one disappears, while the server, the path
    // and the warning about trust stay.
    EXPECT_EQ(hub::workingCopyQuestion(copy, 3),
              "Open this working copy in Korvel Editor?\n\nhttps://cloud.example.test\n"
              "/home/ada/Orbit/Game.korvelproj\n\nContinue only if you trust this project.");
}

TEST(CloudFolderName, ProposesTheProjectNameOnlyWhenItMakesAPortableFolderName) {
    struct Case {
        Json name;
        std::string proposed;
    };
    // The limit of 120 is counted in UTF-16 units. The emoji is one character but two units, so
    // with 118 letters it makes 120 and is kept, and with 119 it makes 121 and is replaced.
    // Counting characters would accept the second, and counting bytes would refuse the first. The
    // other refusals are names that some system cannot use for a folder, such as one with a
    // trailing dot or a colon.
    const std::vector<Case> cases = {
        {Json("Orbit"), "Orbit"},
        {Json("\xC3\xA9t\xC3\xA9 2"), "\xC3\xA9t\xC3\xA9 2"},
        {Json(std::string(120, 'a')), std::string(120, 'a')},
        {Json(std::string(121, 'a')), "Cloud Project"},
        {Json("\xF0\x9F\x98\x80" + std::string(118, 'a')), "\xF0\x9F\x98\x80" + std::string(118, 'a')},
        {Json("\xF0\x9F\x98\x80" + std::string(119, 'a')), "Cloud Project"},
        {Json("Orbit: two"), "Cloud Project"},
        {Json("Orbit."), "Cloud Project"},
        {Json("Orbit "), "Cloud Project"},
        {Json("a/b"), "Cloud Project"},
        {Json("a\\b"), "Cloud Project"},
        {Json("a\tb"), "Cloud Project"},
        {Json("why?"), "Cloud Project"},
        {Json(""), "Cloud Project"},
        {Json(), "Cloud Project"},
    };
    for (const Case& c : cases) {
        Json record{{"id", kId}};
        // A null name leaves the field out of the record, which tests a project without a name and
        // not one whose name is null.
        if (!c.name.isNull()) record.member("name") = c.name;
        EXPECT_EQ(hub::initialFolderName(record), c.proposed) << record.dump();
    }
}

// A linked copy of kId on kOrigin as the project list holds it.
hub::Project copyOf(const std::string& file, const std::string& role, std::int64_t revision, bool workingCopy) {
    hub::Project project;
    project.file = file;
    project.exists = true;
    project.cloudId = kId;
    project.endpoint = kOrigin;
    project.role = role;
    project.revision = revision;
    project.workingCopy = workingCopy;
    return project;
}

// The published number is passed in the viewer cases; elsewhere it stays 0.
Json recordOf(const std::string& role, std::int64_t revision, std::int64_t published = 0) {
    return Json{{"id", kId}, {"role", role}, {"revision", revision}, {"published", published}};
}

// Folds the three possible results into text: the chosen file, "none" for no usable copy, or the
// message of a refusal.
std::string choiceOf(const std::vector<hub::Project>& projects, const Json& record) {
    try {
        const auto copy = hub::checkLocalCopy(projects, kOrigin, record);
        return copy ? copy->file.string() : "none";
    } catch (const std::exception& error) {
        return error.what();
    }
}

TEST(LocalCopyChoice, PrefersTheUsersFolderThenTheHigherDraft) {
    const auto own5 = copyOf("/own/5/Game.korvelproj", "Draft", 5, true);
    const auto user4 = copyOf("/user/a/Game.korvelproj", "Draft", 4, false);
    const auto user3 = copyOf("/user/b/Game.korvelproj", "Draft", 3, false);
    const auto user4b = copyOf("/user/c/Game.korvelproj", "Draft", 4, false);
    const auto own4 = copyOf("/own/4/Game.korvelproj", "Draft", 4, true);
    // The folder chosen by the user wins at draft 4 over the working copy at draft 5, so place is
    // compared before draft.
    EXPECT_EQ(choiceOf({own5, user4}, recordOf("owner", 5)), user4.file.string());
    EXPECT_EQ(choiceOf({user3, own5, user4}, recordOf("editor", 5)), user4.file.string());
    // On a tie the copy listed first is kept, so the order of the project list matters.
    EXPECT_EQ(choiceOf({user4, user4b}, recordOf("owner", 5)), user4.file.string());
    // With working copies alone the higher draft wins, even when it comes later in the list.
    EXPECT_EQ(choiceOf({own4, own5}, recordOf("owner", 5)), own5.file.string());
}

TEST(LocalCopyChoice, RefusesCopiesThatMustNotBeReused) {
    const auto draft6 = copyOf("/user/a/Game.korvelproj", "Draft", 6, false);
    const auto draft3 = copyOf("/user/a/Game.korvelproj", "Draft", 3, false);
    const auto published4 = copyOf("/user/p/Game.korvelproj", "Published", 4, false);
    const auto published5 = copyOf("/user/p/Game.korvelproj", "Published", 5, false);
    // This copy and the next each differ from draft3 in one field. Either difference makes the
    // copy no match, so it is passed over without an error.
    auto otherServer = draft3;
    otherServer.endpoint = "Other cloud server";
    auto renamed = draft3;
    renamed.file = "/user/a/Other.korvelproj";
    struct Case {
        std::vector<hub::Project> projects;
        Json record;
        std::string outcome;
    };
    // A draft may lag behind Cloud (3 against 5) but not be ahead of it (6 against 5), while a
    // published copy must match exactly. The kind of copy must also fit the role: drafts for
    // owners, publications for viewers. The cases without copies show that the record itself is
    // checked too, for an available revision, a known role and a well-formed id.
    const std::vector<Case> cases = {
        {{}, recordOf("owner", 5), "none"},
        {{otherServer, renamed}, recordOf("owner", 5), "none"},
        {{draft3}, recordOf("owner", 5), draft3.file.string()},
        {{draft6}, recordOf("owner", 5), "The local draft is newer than Cloud. Review it in Korvel Hub."},
        {{published5}, recordOf("viewer", 5, 5), published5.file.string()},
        {{published4}, recordOf("viewer", 5, 5), "The local publication is out of date. Reconnect it in Korvel Hub."},
        {{published5},
         recordOf("owner", 5),
         "Your Cloud role has changed. Check the linked project and reconnect it in Korvel Hub."},
        {{draft3},
         recordOf("viewer", 5, 5),
         "Your Cloud role has changed. Check the linked project and reconnect it in Korvel Hub."},
        {{}, recordOf("viewer", 5, 4), "No project revision is available for this account"},
        {{}, recordOf("owner", 0), "No project revision is available for this account"},
        {{}, recordOf("admin", 5), "Invalid Cloud project or access role"},
        {{}, Json{{"id", "ABC"}, {"role", "owner"}, {"revision", 5}}, "Invalid Cloud project or access role"},
    };
    for (const Case& c : cases) EXPECT_EQ(choiceOf(c.projects, c.record), c.outcome) << c.record.dump();
}

}  // namespace

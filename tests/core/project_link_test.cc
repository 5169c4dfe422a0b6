/*
 * Feeds link texts to hub::parseProjectLink() and compares the decoded repository and project, or
 * the exact refusal. The helpers paste their text into a link unchanged, so escapes in a test
 * reach the parser still encoded. Further tests pin which of two refusals wins, how lengths are
 * counted and how a repository name is derived.
 */
#include "core/project_link.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const std::string kInvalid =
    "Invalid Korvel link. Use a plain HTTPS Git URL and a relative .korvelproj path, without credentials or URL "
    "parameters.";
const std::string kPrefix = "korvel-project://open?";

// Turns the outcome into text so that tables can compare it. The word for success equals neither
// refusal message, so a link accepted by mistake fails the comparison.
std::string refusal(const std::string& link) {
    try {
        hub::parseProjectLink(link);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "accepted";
}

std::string withRepo(const std::string& repo) { return kPrefix + "repo=" + repo; }
// Uses a repository that parses on its own, so a refusal comes from the project part.
std::string withProject(const std::string& project) {
    return withRepo("https://git.example.com/team/game.git") + "&project=" + project;
}

}  // namespace

TEST(ProjectLink, ParsesRepositoryAndProject) {
    auto link = hub::parseProjectLink(withRepo("https%3A%2F%2Fgit.example.com%2Fteam%2Fgame.git"));
    EXPECT_EQ(link.repo, "https://git.example.com/team/game.git");
    // A link that names no project gets this one.
    EXPECT_EQ(link.project, "Game.korvelproj");

    link = hub::parseProjectLink(withProject("Levels/Main%20Level.korvelproj"));
    EXPECT_EQ(link.project, "Levels/Main Level.korvelproj");
    // Parameters may come in either order, and the extension matches in any letter case but is
    // kept as written.
    link = hub::parseProjectLink(kPrefix + "project=%C3%84rger/X.KORVELPROJ&repo=https://h.io/a");
    EXPECT_EQ(link.project, "\xC3\x84rger/X.KORVELPROJ");
    EXPECT_EQ(link.repo, "https://h.io/a");
    // Near misses of the reserved Windows device names: COM0 and CONSOLE are allowed, while CON
    // and com1 are refused below.
    EXPECT_EQ(hub::parseProjectLink(withProject("COM0/CONSOLE.korvelproj")).project, "COM0/CONSOLE.korvelproj");
}

TEST(ProjectLink, RefusesMalformedLinks) {
    const std::string longRepo = "https://h.io/" + std::string(4096, 'a');
    // Many cases differ from an accepted link in one detail. Escapes are judged after decoding, so
    // %3F counts as a question mark and %2E%2E as a parent step. Device names are refused in any
    // letter case and also with an extension, as in lpt9.txt. An escaped Ä is refused in a
    // repository although a project may contain it.
    const std::string cases[] = {
        "KORVEL-PROJECT://open?repo=https://h.io/a",
        kPrefix,
        kPrefix + "repo=https://h.io/a&repo=https://h.io/b",
        kPrefix + "Repo=https://h.io/a",
        kPrefix + "repo=https://h.io/a&other=1",
        kPrefix + "repo=https://h.io/a&",
        kPrefix + "&repo=https://h.io/a",
        kPrefix + "repo=https://h.io/a&&project=a.korvelproj",
        kPrefix + "project=a.korvelproj",
        withRepo(longRepo),
        withRepo("http://h.io/a"),
        withRepo("https://h.io:443/a"),
        withRepo("https://user:pw@h.io/a"),
        withRepo("https://user@h.io/a"),
        withRepo("https://h.io/a?x=1"),
        withRepo("https://h.io/a%3Fx"),
        withRepo("https://h.io/a#top"),
        withRepo("https://localhost/a"),
        withRepo("https://10.0.0.1/a"),
        withRepo("https://-h.io/a"),
        withRepo("https://h..io/a"),
        withRepo("https://" + std::string(250, 'a') + ".io/a"),
        withRepo("https://h.io"),
        withRepo("https://h.io/"),
        withRepo("https://h.io/a/"),
        withRepo("https://h.io/a//b"),
        withRepo("https://h.io/%C3%84"),
        withRepo("https://h.io/.git"),
        withRepo("https://h.io/a%2"),
        withRepo("https://h.io/a b"),
        withRepo(""),
        withRepo("https://h.io/%C0%80"),
        withProject("%2E%2E/a.korvelproj"),
        withProject("../a.korvelproj"),
        withProject("/a.korvelproj"),
        withProject("a//b.korvelproj"),
        withProject("CON/a.korvelproj"),
        withProject("com1.korvelproj"),
        withProject("lpt9.txt/a.korvelproj"),
        withProject("a./b.korvelproj"),
        withProject("a%01b.korvelproj"),
        withProject("a.korvelproj.bak"),
        withProject("a.txt"),
        withProject(std::string(502, 'a') + ".korvelproj"),
        withProject("%F0%9F%98%80.korvelproj"),
        withProject("a%26b.korvelproj"),
    };
    for (const std::string& link : cases) EXPECT_EQ(refusal(link), kInvalid) << link;
    // Two characters that are not hex digits have their own message; a sign cut short, as in a%2
    // above, gets the general one.
    EXPECT_EQ(refusal(withRepo("https://h.io/a%zz")), "Invalid percent escape in Korvel link.");
}

TEST(ProjectLink, WhichRefusalWins) {
    const std::string kEscape = "Invalid percent escape in Korvel link.";
    struct Case {
        std::string link;
        std::string message;
    };
    // Characters are counted in UTF-16 units. Ä is one, so it needs the b after it to reach the
    // escape check, while the emoji is two and reaches it alone. The split literal keeps that b
    // from being read as part of the hex escape.
    const Case cases[] = {
        // An empty parameter is refused before any parameter is decoded.
        {withRepo("https://h.io/a%zz") + "&", kInvalid},
        {withRepo("https://h.io/a%zz") + "&&project=a.korvelproj", kInvalid},
        // A percent sign needs two more characters, however many bytes they take.
        {withRepo("https://h.io/a%\xC3\x84"), kInvalid},
        {withRepo("https://h.io/a%\xC3\x84"
                  "b"),
         kEscape},
        {withRepo("https://h.io/a%b\xC3\x84"), kEscape},
        {withRepo("https://h.io/a%\xF0\x9F\x98\x80"), kEscape},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.link), c.message) << c.link;
}

TEST(ProjectLink, LimitsCountUtf16Units) {
    // Ä is one UTF-16 unit in two bytes: 512 units of path are accepted, 513 refused.
    std::string folder;
    for (int i = 0; i < 127; ++i) folder += "%C3%84";
    // Three folders of 127 units, three slashes, 117 letters and an 11-unit extension make 381 + 3
    // + 117 + 11 = 512. The last segment is exactly 128 long.
    const std::string path = folder + "/" + folder + "/" + folder + "/" + std::string(117, 'b') + ".korvelproj";
    EXPECT_NO_THROW(hub::parseProjectLink(withProject(path)));
    // The first folder grows to 128 units, which a segment may have, so the total of 513 is what
    // gets refused.
    EXPECT_EQ(refusal(withProject("a" + path)), kInvalid);
    EXPECT_TRUE(hub::validatePathSegment(std::string(128, 'a'), false));
    EXPECT_FALSE(hub::validatePathSegment(std::string(129, 'a'), false));
    std::string letters;
    for (int i = 0; i < 128; ++i) letters += "\xC3\x84";
    // These 128 letters take 256 bytes, so the segment limit does not count bytes either.
    EXPECT_TRUE(hub::validatePathSegment(letters, true));
    EXPECT_FALSE(hub::validatePathSegment(letters + "\xC3\x84", true));
}

TEST(ProjectLink, RepositoryNameDropsGitSuffix) {
    EXPECT_EQ(hub::repoName("https://h.io/team/game.git"), "game");
    EXPECT_EQ(hub::repoName("https://h.io/team/Game.GIT"), "Game");
    EXPECT_EQ(hub::repoName("https://h.io/team/game"), "game");
    // A last segment that is nothing but the suffix leaves an empty name; parseProjectLink()
    // refuses such a repository.
    EXPECT_EQ(hub::repoName("https://h.io/team/.git"), "");
}

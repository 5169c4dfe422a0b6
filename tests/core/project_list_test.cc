/*
 * Checks which projects a Hub lists, in what order and with which data, and how changes to the
 * history alter the list. The fixtures build real folders, a hub.json and the editor's recent.txt
 * below a test root, and a Hub reads them back. Files and their write times therefore have to be
 * in place before projects() runs. The listing merges the history with projects found near the
 * program and in the editor's folder, while copies of one cloud project compete by kind and
 * revision. The closing tests repeat the listing with several reader counts, whose results and
 * failures must agree.
 */
#include <stdlib.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/hub.h"
#include "core/hub_settings.h"
#include "tests/support/failure.h"
#include "tests/support/project_folder.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using namespace korvel::testing;

// Keeps the program and the store in separate branches of the root, so a test can tell projects
// found near the program from those found through the store. Tests edit the store's files directly
// and then let a Hub interpret them.
class ProjectListTest : public ProjectHome {
protected:
    void SetUp() override {
        // The base goes first, since root belongs to it and the paths below start from root.
        ProjectHome::SetUp();
        // The program runs from a version folder three levels below a development checkout.
        programDir = root / "checkout" / "build" / "out" / "bin";
        fs::create_directories(programDir);
    }

    fs::path home() const { return root / "store"; }
    fs::path editor() const { return home() / "Editor"; }
    // Builds a new Hub over the same two folders on each call, so a test can change files or the
    // environment and then look again without state kept by an earlier Hub.
    Hub hub() const { return Hub(programDir, home()); }

    // Replaces the whole of hub.json without asking a Hub, which lets a test store a history of
    // its own making, including hidden records and duplicates.
    void writeSettings(const Json& history) const {
        writeFile(home() / "hub.json", Json{{"history", history}, {"schema", 1}}.dump());
    }

    // A project whose key files were last written at the given time.
    fs::path project(const std::string& name, std::int64_t modified) const {
        const fs::path manifest = writeProject(root / "projects" / name, name);
        setWriteTime(manifest, modified);
        return manifest;
    }

    // Keeps the order and any duplicates of the list, so one comparison checks ranking, membership
    // and single listing together.
    static std::vector<std::string> names(const std::vector<Project>& projects) {
        std::vector<std::string> out;
        for (const Project& p : projects) out.push_back(p.name);
        return out;
    }

    // The stored name is deliberately unlike the names in the manifests: a listed project called
    // "stored" was described from its history record, and one with its real name was read from
    // disk. The opened time defaults to 0, which stands for never opened.
    static Json entry(const fs::path& file, std::int64_t opened = 0, bool favorite = false) {
        return Json{{"favorite", favorite}, {"file", file.string()},       {"name", "stored"},
                    {"opened", opened},     {"preferProjectCover", false}, {"version", ""}};
    }

    fs::path programDir;
};

// Orbit can be found three ways, through the history, the editor's Projects folder and recent.txt,
// yet it must appear once and keep the favourite mark and opened time of its history record.
TEST_F(ProjectListTest, EveryPlaceIsListedOnceWithTheHistorysMarks) {
    const fs::path inHistory = writeProject(editor() / "Projects" / "Orbit", "Orbit");
    setWriteTime(inHistory, 100);
    const fs::path editorOnly = writeProject(editor() / "Projects" / "Comet", "Comet");
    setWriteTime(editorOnly, 300);
    const fs::path recent = project("Recent", 200);
    const fs::path beside = writeProject(programDir / "Projects" / "Beside", "Beside");
    setWriteTime(beside, 50);
    // CMakeLists.txt and the hub folder give the checkout the look of a source tree before the
    // sample project is placed in its Projects folder.
    writeFile(root / "checkout" / "CMakeLists.txt", "");
    fs::create_directories(root / "checkout" / "hub");
    const fs::path sample = writeProject(root / "checkout" / "Projects" / "Sample", "Sample");
    setWriteTime(sample, 40);
    // The two lines end differently, CR LF and plain LF, and both have to yield a usable path.
    writeFile(editor() / "recent.txt", recent.string() + "\r\n" + inHistory.string() + "\n");
    writeSettings(Json::Array{entry(inHistory, 1000, true)});

    const std::vector<Project> listed = hub().projects();
    // Orbit leads as the favourite. The others follow by write time: Comet 300, Recent 200, Beside
    // 50, Sample 40.
    EXPECT_EQ(names(listed), (std::vector<std::string>{"Orbit", "Comet", "Recent", "Beside", "Sample"}));
    EXPECT_TRUE(listed[0].favorite);
    EXPECT_EQ(listed[0].opened, 1000);
    EXPECT_EQ(listed[0].file, inHistory);
    EXPECT_FALSE(listed[1].favorite);

    // With the storage folder fixed by the environment, only the history and the editor count.
    ::setenv("KORVEL_HUB_HOME", home().c_str(), 1);
    // The Hub is built after the variable is set. Beside and Sample drop out because they were
    // found through the program's location.
    EXPECT_EQ(names(hub().projects()), (std::vector<std::string>{"Orbit", "Comet", "Recent"}));
    ::unsetenv("KORVEL_HUB_HOME");
}

// Within favourites and within the rest, the later of opened and write time decides. B has
// max(800, 100) = 800 and beats A with max(0, 500) = 500. C follows with 900, D and E have 800
// each, and F has 700 from its write time alone.
TEST_F(ProjectListTest, FavouritesFirstThenTheMostRecent) {
    const fs::path a = project("A", 500);
    const fs::path b = project("B", 100);
    const fs::path c = project("C", 900);
    const fs::path d = project("D", 100);
    const fs::path e = project("E", 100);
    const fs::path f = project("F", 700);
    writeSettings(
        Json::Array{entry(a, 0, true), entry(b, 800, true), entry(c), entry(d, 800), entry(e, 800), entry(f, 0)});
    // B and A are favourites; D and E tie and keep the history's order; F was never opened.
    EXPECT_EQ(names(hub().projects()), (std::vector<std::string>{"B", "A", "C", "D", "E", "F"}));
}

// A hidden record holds just the file and the mark, and it outweighs the other sources: Orbit
// still lies in the editor's Projects folder and Comet still stands in recent.txt.
TEST_F(ProjectListTest, HiddenEntriesKeepAProjectOutUntilItIsRecordedAgain) {
    const fs::path orbit = writeProject(editor() / "Projects" / "Orbit", "Orbit");
    const fs::path comet = project("Comet", 100);
    writeFile(editor() / "recent.txt", comet.string() + "\n");
    writeSettings(Json::Array{Json{{"file", orbit.string()}, {"hidden", true}},
                              Json{{"file", comet.string()}, {"hidden", true}}});
    Hub model = hub();
    EXPECT_TRUE(model.projects().empty());

    // Marking a hidden project records it again. The full record replaces the hidden one, so the
    // history stays at two entries, and it moves from second place to the front with the name
    // taken from the manifest.
    model.favorite(comet, true);
    const Json::Array& history = model.settings().at("history").asArray();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].dump(),
              "{\"favorite\":true,\"file\":\"" + comet.string() +
                  "\",\"name\":\"Comet\",\"opened\":0,\"preferProjectCover\":false,\"version\":\"\"}");
    EXPECT_EQ(names(model.projects()), (std::vector<std::string>{"Comet"}));
    // Orbit returns once it is tracked, but Comet stays ahead of it as a favourite, although the
    // history now has Orbit as its latest addition.
    model.track(orbit, false);
    EXPECT_EQ(names(model.projects()), (std::vector<std::string>{"Comet", "Orbit"}));
}

TEST_F(ProjectListTest, RecentListTakesAbsolutePathsOnly) {
    const fs::path first = project("First", 300);
    const fs::path second = project("Second", 200);
    const fs::path third = project("Third", 100);
    const fs::path workingFolder = fs::current_path();
    // With the working folder set here, the relative line First/Game.korvelproj would lead to a
    // real project if it were resolved. The change affects the whole process and is undone at the
    // end of the test.
    fs::current_path(root / "projects");
    // The first lines are relative or Windows-style paths. Second is spelled with a doubled slash
    // and a dot and must still be recognised. First appears twice, once with a surplus CR, and is
    // listed once. Third exists on disk, but its line comes last, after the \xFF line and without
    // a line feed, and it is not listed.
    writeFile(editor() / "recent.txt",
              "First/Game.korvelproj\n\\First\\Game.korvelproj\nC:First\\Game.korvelproj\n"
              "C:\\First\\Game.korvelproj\n\n" +
                  root.string() + "//projects/./Second/Game.korvelproj\r\n" + first.string() + "\r\r\n" +
                  first.string() + "\n" + root.string() +
                  "/missing/Game.korvelproj\n"
                  "\xFF\n" +
                  third.string());
    EXPECT_EQ(names(hub().projects()), (std::vector<std::string>{"First", "Second"}));
    fs::current_path(workingFolder);
}

// Broken is found by scanning the editor's folder and cannot be read, so it is left out. The
// missing project stands in both recent.txt and the history; the history record alone keeps it
// listed, with its stored name, version and opened time and with exists false.
TEST_F(ProjectListTest, UnreadableProjectsStayOnlyWhenTheHistoryNamesThem) {
    writeFile(editor() / "Projects" / "Broken" / "Game.korvelproj", "not a manifest");
    writeFile(editor() / "recent.txt", (root / "gone" / "Game.korvelproj").string());
    Json stored = entry(root / "gone" / "Game.korvelproj", 5);
    stored.member("version") = "1.2.3";
    writeSettings(Json::Array{stored});
    const std::vector<Project> listed = hub().projects();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "stored");
    EXPECT_EQ(listed[0].version, "1.2.3");
    EXPECT_EQ(listed[0].opened, 5);
    EXPECT_FALSE(listed[0].exists);
    EXPECT_EQ(listed[0].file, root / "gone" / "Game.korvelproj");
}

// A member of the wrong kind makes projects() throw instead of skipping the entry. The cases cover
// the history itself, then the hidden, opened and file members of a record.
TEST_F(ProjectListTest, MalformedHistoryFailsTheListing) {
    const fs::path orbit = project("Orbit", 100);
    struct Case {
        Json settings;
        std::string message;
    };
    // The first case gives the history as an object. The others keep a proper array and spoil one
    // member of its single record, so the message can be traced to that member.
    const Case cases[] = {
        {Json{{"history", Json{{"file", "x"}}}, {"schema", 1}}, "Expected array"},
        {Json{{"history", Json::Array{Json{{"file", orbit.string()}, {"hidden", "yes"}}}}, {"schema", 1}},
         "Expected boolean"},
        {Json{{"history", Json::Array{Json{{"file", orbit.string()}, {"opened", "now"}}}}, {"schema", 1}},
         "Expected integer"},
        {Json{{"history", Json::Array{Json{{"file", 7}}}}, {"schema", 1}}, "Expected string"},
    };
    for (const Case& c : cases) {
        writeFile(home() / "hub.json", c.settings.dump());
        EXPECT_EQ(failureOf([&] { hub().projects(); }), c.message) << c.settings.dump();
    }
    // The editor's source ends quietly at its own failures.
    writeSettings(Json::Array{});
    // The settings were replaced by an empty history just before, so the malformed case no longer
    // interferes. Projects is now a link, and although recent.txt names an existing project, the
    // listing comes back empty without an exception.
    fs::create_directories(root / "elsewhere");
    fs::create_directories(editor());
    fs::create_directory_symlink(root / "elsewhere", editor() / "Projects");
    writeFile(editor() / "recent.txt", orbit.string());
    EXPECT_TRUE(hub().projects().empty());
}

// Here the link is the editor folder itself. Its target holds a real project and a recent.txt that
// names it, and neither may reach the list.
TEST_F(ProjectListTest, AnEditorFolderThatIsALinkEndsItsSourceQuietly) {
    writeSettings(Json::Array{});
    const fs::path orbit = writeProject(root / "elsewhere" / "Projects" / "Orbit", "Orbit");
    writeFile(root / "elsewhere" / "recent.txt", orbit.string());
    fs::create_directories(home());
    fs::create_directory_symlink(root / "elsewhere", editor());
    EXPECT_TRUE(hub().projects().empty());
}

TEST_F(ProjectListTest, TrackingRecordsAtTheFrontAndCarriesMarksOver) {
    const fs::path orbit = project("Orbit", 100);
    const fs::path comet = project("Comet", 100);
    Hub model = hub();
    model.track(comet, false);
    model.favorite(orbit, true);
    // orbit is the manifest file, so orbit/.. leads to the project folder only when the path is
    // normalised as text; the system refuses to go up from a file. The mark must land on Orbit's
    // existing record, as the checks below confirm.
    model.preferProjectCover(orbit / "..", true);
    // Taken before the call so that the opened time can be bracketed between two clock readings,
    // whatever second the call falls in.
    const std::int64_t before = std::time(nullptr);
    // The returned project carries the favourite and cover marks set by the two earlier calls:
    // opening a project renews its record without losing them.
    const Project opened = model.track(orbit, true);
    EXPECT_TRUE(opened.favorite);
    EXPECT_TRUE(opened.preferProjectCover);
    EXPECT_GE(opened.opened, before);
    EXPECT_LE(opened.opened, std::time(nullptr));
    const Json settings = readSettings(home());
    const Json::Array& history = settings.at("history").asArray();
    // Orbit was recorded by three calls and Comet by one, yet there are two entries: recording
    // replaces the earlier entry for the same file and puts the new one in front.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].getString("file", ""), orbit.string());
    EXPECT_EQ(history[0].getInt("opened", 0), opened.opened);
    EXPECT_EQ(history[1].getString("file", ""), comet.string());
    // A failed track must leave the stored history as it was, hence the second look at its size on
    // disk.
    EXPECT_EQ(failureOf([&] { model.track(root / "nothing", true); }), "Select an existing .korvelproj");
    EXPECT_EQ(readSettings(home()).at("history").asArray().size(), 2u);
}

// Forgetting leaves a hidden record behind instead of just deleting the entry, and that record
// goes to the end. Orbit, tracked first, therefore stands after the missing folder. A path that
// does not exist is stored as it was given.
TEST_F(ProjectListTest, ForgettingNeedsNoProjectOnDisk) {
    const fs::path orbit = project("Orbit", 100);
    Hub model = hub();
    model.track(orbit, true);
    model.forget(root / "gone");
    model.forget(orbit);
    EXPECT_EQ(readSettings(home()).at("history").dump(), "[{\"file\":\"" + (root / "gone").string() +
                                                             "\",\"hidden\":true},{\"file\":\"" + orbit.string() +
                                                             "\",\"hidden\":true}]");
    EXPECT_TRUE(model.projects().empty());

    // Only the folder is examined: a manifest that cannot even be queried is still forgotten.
    fs::create_directories(root / "Loop");
    // The link names itself, so resolving it runs into the system's limit on links. The folder
    // around it is real, which is enough to record the Game.korvelproj inside it.
    fs::create_symlink("Game.korvelproj", root / "Loop" / "Game.korvelproj");
    EXPECT_EQ(failureOf([&] { model.forget(root / "Loop"); }), kNoFailure);
    EXPECT_EQ(readSettings(home()).at("history").asArray().back().getString("file", ""),
              (root / "Loop" / "Game.korvelproj").string());
}

// A hand-edited history text holding a NUL is no path: a system call would read it cut at the
// NUL, here as Orbit's own manifest. It stays an unreadable record shown escaped, and forgetting
// it by that shown name removes exactly the entries that store it.
TEST_F(ProjectListTest, HistoryTextThatIsNoPathIsListedUnreadAndCanBeForgotten) {
    const fs::path orbit = project("Orbit", 100);
    // The explicit length 1 is needed: built from the bare literal, the string would end at the
    // NUL and be empty.
    const std::string cut = orbit.string() + std::string("\0", 1) + "/Game.korvelproj";
    const std::string other = orbit.string() + std::string("\0", 1) + "/Other.korvelproj";
    Json lost = entry(fs::path(), 9, true);
    lost.member("file") = cut;
    lost.member("version") = "1.2.3";
    // This second record stores the same text as the first. It must not add a line to the list,
    // and it has to go together with the first when that one is forgotten.
    Json again = entry(fs::path(), 8);
    again.member("file") = cut;
    Json stranger = entry(fs::path(), 7);
    stranger.member("file") = other;
    writeSettings(Json::Array{lost, entry(orbit, 5), again, stranger});
    Hub model = hub();
    const std::vector<Project> listed = model.projects();
    // Four records give three projects, since two share a text. The favourite comes first; Orbit
    // follows because its write time 100 outranks the opened time 7 of the last one, even though
    // its own opened time is 5.
    ASSERT_EQ(listed.size(), 3u);
    // The backslash is itself escaped, so the shown name contains the four visible characters \x00
    // where the history holds a single NUL.
    const std::string shown = orbit.string() + "\\x00/Game.korvelproj";
    EXPECT_EQ(listed[0].file.native(), shown);
    EXPECT_EQ(listed[0].name, "stored");
    EXPECT_EQ(listed[0].version, "1.2.3");
    EXPECT_TRUE(listed[0].favorite);
    EXPECT_FALSE(listed[0].exists);
    EXPECT_EQ(listed[0].cloudId, "");
    EXPECT_FALSE(listed[0].workingCopy);
    EXPECT_EQ(listed[1].name, "Orbit");
    EXPECT_EQ(listed[2].file.native(), orbit.string() + "\\x00/Other.korvelproj");
    EXPECT_FALSE(listed[2].exists);

    // Transactions go on with such entries in the history.
    model.favorite(orbit, true);
    // The shown, escaped path is handed back here and must be matched to the raw text. Both
    // records storing it vanish, the one for Other.korvelproj survives, and a hidden record under
    // the shown name is added at the end.
    model.forget(listed[0].file);
    const Json settings = readSettings(home());
    std::vector<std::string> files;
    for (const Json& e : settings.at("history").asArray()) files.push_back(e.getString("file", ""));
    EXPECT_EQ(files, (std::vector<std::string>{orbit.string(), other, shown}));
    EXPECT_EQ(names(model.projects()), (std::vector<std::string>{"Orbit", "stored"}));
}

// Makes differing copies of one cloud project: they share an id and origin and differ in kind,
// revision, write time and place. Names carry the kind or revision, so a list of names tells which
// copy won.
class CloudCopiesTest : public ProjectListTest {
protected:
    // An author's working copy at the given revision folder of a marker at that revision, under
    // the data folder as spelled (the real one unless given).
    fs::path authorCopy(std::int64_t revision, std::int64_t modified, fs::path data = {}) const {
        // An empty data argument stands for root / "data"; any other spelling is passed on
        // unresolved, so a test can reach the same folder through a link.
        const fs::path folder = cloudCopyFolder(data.empty() ? root / "data" : data, kCloudOrigin, kCloudId, "Author",
                                                std::to_string(revision));
        const fs::path manifest = writeProject(folder, "Copy " + std::to_string(revision));
        writeMarker(folder, cloudMarker(kCloudId, revision, 0, false, kCloudOrigin));
        setWriteTime(manifest, modified);
        return manifest;
    }
    // The marker carries the revision in both number fields and has its flag set, where an
    // author's copy has 0 and false. Together with the Published folder this sets it apart from a
    // draft.
    fs::path publishedCopy(std::int64_t revision, std::int64_t modified) const {
        const fs::path folder =
            cloudCopyFolder(root / "data", kCloudOrigin, kCloudId, "Published", std::to_string(revision));
        const fs::path manifest = writeProject(folder, "Published " + std::to_string(revision));
        writeMarker(folder, cloudMarker(kCloudId, revision, revision, true, kCloudOrigin));
        setWriteTime(manifest, modified);
        return manifest;
    }
    // Lies among ordinary projects, outside the data folder, while its marker names the same cloud
    // project. The viewer flag decides whether it counts as a published copy or a draft. The
    // folder is fixed, so a test can have one of these at a time.
    fs::path plainFolder(std::int64_t revision, bool viewer, std::int64_t modified) const {
        const fs::path folder = root / "projects" / "Plain";
        const fs::path manifest = writeProject(folder, "Plain");
        writeMarker(folder, cloudMarker(kCloudId, revision, viewer ? revision : 0, viewer, kCloudOrigin));
        setWriteTime(manifest, modified);
        return manifest;
    }
    // Reads the history from disk in stored order, so tests see what tidying really wrote and not
    // just what the listing hides.
    std::vector<std::string> historyFiles() const {
        std::vector<std::string> files;
        const Json settings = readSettings(home());
        for (const Json& e : settings.at("history").asArray()) files.push_back(e.getString("file", ""));
        return files;
    }
};

// The write times run against the revisions, 900 for revision 2 and 100 for revision 3, so the
// newer copy can win only by its revision. Until it is recorded, the listing does not know of it.
TEST_F(CloudCopiesTest, NewerAuthorCopySupersedesTheOlderOne) {
    const fs::path older = authorCopy(2, 900);
    const fs::path newer = authorCopy(3, 100);
    writeSettings(Json::Array{entry(older, 0)});
    Hub model = hub();
    EXPECT_EQ(names(model.projects()), (std::vector<std::string>{"Copy 2"}));

    // One entry is never tidied; recording the second one tidies the older copy away.
    model.update([](Json& settings) { settings.member("channel") = "stable"; });
    EXPECT_EQ(historyFiles(), (std::vector<std::string>{older.string()}));
    model.track(newer, false);
    EXPECT_EQ(historyFiles(), (std::vector<std::string>{newer.string()}));
    EXPECT_EQ(names(model.projects()), (std::vector<std::string>{"Copy 3"}));
}

// Three spellings reach one real folder. The one named by XDG_DATA_HOME and the fully resolved one
// are recognised; another link to the same place is not, and copies below it do not supersede each
// other.
TEST_F(CloudCopiesTest, CopiesAreKnownInEitherSpellingOfALinkedDataFolder) {
    fs::create_directory_symlink(root / "data", root / "linked-data");
    fs::create_directory_symlink(root / "data", root / "other-link");
    ::setenv("XDG_DATA_HOME", (root / "linked-data").c_str(), 1);
    struct Case {
        fs::path spelling;
        bool known;
    };
    const Case cases[] = {{root / "linked-data", true}, {root / "data", true}, {root / "other-link", false}};
    for (const Case& c : cases) {
        const fs::path older = authorCopy(2, 900, c.spelling);
        const fs::path newer = authorCopy(3, 100, c.spelling);
        writeSettings(Json::Array{entry(older), entry(newer)});
        Hub model = hub();
        // Unrecognised copies are both listed, ordered by write time: Copy 2 with 900 before Copy
        // 3 with 100.
        const std::vector<std::string> listed =
            c.known ? std::vector<std::string>{"Copy 3"} : std::vector<std::string>{"Copy 2", "Copy 3"};
        EXPECT_EQ(names(model.projects()), listed) << c.spelling;
        // Even a change that does nothing tidies the history, so the stored entries can be
        // compared with the listing above.
        model.update([](Json&) {});
        const std::vector<std::string> kept = c.known ? std::vector<std::string>{newer.string()}
                                                      : std::vector<std::string>{older.string(), newer.string()};
        EXPECT_EQ(historyFiles(), kept) << c.spelling;
    }
}

// At equal revision 3 the plain folder wins, despite its older write time and its later place in
// the history. The working copy leaves the list at once and the history at the next update.
TEST_F(CloudCopiesTest, PlainFolderBeatsAWorkingCopyAndIsNeverDropped) {
    const fs::path plain = plainFolder(3, true, 100);
    const fs::path copy = publishedCopy(3, 900);
    writeSettings(Json::Array{entry(copy), entry(plain)});
    Hub model = hub();
    std::vector<Project> listed = model.projects();
    ASSERT_EQ(names(listed), (std::vector<std::string>{"Plain"}));
    EXPECT_FALSE(listed[0].workingCopy);
    model.update([](Json&) {});
    EXPECT_EQ(historyFiles(), (std::vector<std::string>{plain.string()}));

    // A newer published copy wins over the plain folder, which stays listed and in the history.
    const fs::path newer = publishedCopy(4, 50);
    model.track(newer, false);
    EXPECT_EQ(names(model.projects()), (std::vector<std::string>{"Plain", "Published 4"}));
    EXPECT_EQ(historyFiles(), (std::vector<std::string>{newer.string(), plain.string()}));
}

// The published copy at revision 2 survives beside drafts at 3 and 1, since it competes with
// neither. Between the drafts, the plain folder at revision 1 pushes out the working copy at 3.
TEST_F(CloudCopiesTest, DraftsAndPublishedCopiesAreNeverCompared) {
    const fs::path draft = authorCopy(3, 100);
    const fs::path published = publishedCopy(2, 200);
    const fs::path plainDraft = plainFolder(1, false, 50);
    writeSettings(Json::Array{entry(draft), entry(published), entry(plainDraft)});
    Hub model = hub();
    // Among drafts the plain folder wins, whatever the revisions.
    EXPECT_EQ(names(model.projects()), (std::vector<std::string>{"Published 2", "Plain"}));
    model.update([](Json&) {});
    EXPECT_EQ(historyFiles(), (std::vector<std::string>{published.string(), plainDraft.string()}));
}

// Every field of a record, paths below the test folder, so whole lists compare as text.
class ListOnThreadsTest : public CloudCopiesTest {
protected:
    // Flags become a word or a dash and the root is cut from the path, so the text does not depend
    // on where the test folder lies and a mismatch shows the differing field.
    std::string describe(const Project& p) const {
        return p.file.lexically_relative(root).string() + " | " + p.name + " | " + p.version + " | " + p.endpoint +
               " | " + p.role + " | " + (p.favorite ? "favorite" : "-") + " | " + (p.exists ? "exists" : "-") + " | " +
               std::to_string(p.opened) + " | " + std::to_string(p.modified) + " | " + p.cloudId + " | " +
               std::to_string(p.revision) + " | " + std::to_string(p.markerTime) + " | " +
               (p.workingCopy ? "copy" : "-") + " | " + (p.preferProjectCover ? "cover" : "-");
    }
    // The reader count has to be set before projects() is called. A new Hub each time keeps one
    // run from reusing what another has read.
    std::vector<std::string> listedWith(unsigned readers) const {
        Hub model = hub();
        model.setProjectReaders(readers);
        std::vector<std::string> lines;
        for (const Project& p : model.projects()) lines.push_back(describe(p));
        return lines;
    }
    // A project of the format whose scene (or, from format 3, nested material) was written last.
    fs::path assetsProject(const std::string& name, int format, const std::string& pin, std::int64_t newest) const {
        // From format 3 the assets lie in an Assets folder; before that, directly beside the
        // manifest. With newest 1500, a format 3 project gets scene 150 and material 1500 and must
        // report 1500. With newest 700, a format 2 project must report its scene's 700 and ignore
        // the material's 5000.
        const fs::path manifest = writeProject(root / "projects" / name, name, format, pin);
        const fs::path assets = format >= 3 ? manifest.parent_path() / "Assets" : manifest.parent_path();
        writeFile(assets / "Scenes" / "Main.scene", "scene");
        writeFile(assets / "Materials" / "Props" / "crate.mat", "material");
        setWriteTime(manifest, 100);
        // Format 2 has no materials to count.
        setWriteTime(assets / "Scenes" / "Main.scene", format >= 3 ? 150 : newest);
        setWriteTime(assets / "Materials" / "Props" / "crate.mat", format >= 3 ? newest : 5000);
        // Creating crate.mat gave its folder the present time. Setting it to 120 keeps that far
        // larger value from passing as the newest change.
        setWriteTime(assets / "Materials" / "Props", 120);
        return manifest;
    }
};

// Mixes the sources and special cases of the earlier tests in one list: assets, a foreign server,
// a bad pin, superseded copies, hidden, broken and missing projects, and one project named by both
// the history and recent.txt.
TEST_F(ListOnThreadsTest, ReadersOnThreadsListExactlyWhatOneThreadLists) {
    const fs::path nested = assetsProject("Nested", 3, "1.4.0", 1500);
    const fs::path flat = assetsProject("Flat", 2, "", 700);
    const std::string otherId = "fedcba98-7654-3210-fedc-ba9876543210";
    const fs::path linked = writeProject(root / "projects" / "Linked", "Linked");
    writeMarker(linked.parent_path(), cloudMarker(otherId, 4, 4, true, "https://elsewhere.example.test"));
    setWriteTime(linked, 600);
    // The marker gets a time of its own, 640, different from the manifest's 600, to show that the
    // two are reported in separate fields.
    setWriteTime(linked.parent_path() / ".korvel" / "project.remote.json", 640);
    // The extra line feed spoils the pin, so this project is listed from its history record: name
    // "stored", no version, not existing.
    const fs::path badPin = writeProject(root / "projects" / "BadPin", "BadPin", 3, "1.4.0\n");
    const fs::path older = authorCopy(2, 900);
    const fs::path newer = authorCopy(3, 100);
    setWriteTime(newer.parent_path() / ".korvel" / "project.remote.json", 650);
    const fs::path hidden = writeProject(editor() / "Projects" / "Hidden", "Hidden");
    const fs::path editorOnly = writeProject(editor() / "Projects" / "Comet", "Comet");
    setWriteTime(editorOnly, 400);
    writeFile(editor() / "Projects" / "Broken" / "Game.korvelproj", "not a manifest");
    const fs::path recent = writeProject(root / "projects" / "Recent", "Recent", 3, "2.0.0");
    setWriteTime(recent, 200);
    writeFile(editor() / "recent.txt", recent.string() + "\n" + flat.string() + "\n");
    Json gone = entry(root / "gone" / "Game.korvelproj", 300);
    gone.member("version") = "1.0.0";
    Json cover = entry(flat, 0);
    cover.member("preferProjectCover") = true;
    writeSettings(Json::Array{entry(nested, 1000, true), cover, entry(linked, 0), gone, entry(badPin, 50),
                              entry(older, 0), entry(newer, 0), Json{{"file", hidden.string()}, {"hidden", true}}});

    const std::string origin = kCloudOrigin;
    // Marker times are counted in ten-millionths of a second from a shifted starting point: 640
    // seconds become 6400000000 and, with the offset added, 116444742400000000.
    const std::string units640 = std::to_string(640 * 10000000LL + 116444736000000000LL);
    const std::string units650 = std::to_string(650 * 10000000LL + 116444736000000000LL);
    // After the favourite Nested, the ranking times fall from 700 through 600, 400, 300, 200 and
    // 100 to 50. The missing project's 300 and BadPin's 50 are opened times, as neither has a
    // write time. Hidden, Broken and Copy 2 do not appear.
    const std::vector<std::string> expected = {
        "projects/Nested/Game.korvelproj | Nested | 1.4.0 |  |  | favorite | exists | 1000 | 1500 |  | 0 | 0 | - | -",
        "projects/Flat/Game.korvelproj | Flat |  |  |  | - | exists | 0 | 700 |  | 0 | 0 | - | cover",
        "projects/Linked/Game.korvelproj | Linked |  | Other cloud server | Published | - | exists | 0 | 600 | " +
            otherId + " | 4 | " + units640 + " | - | -",
        "store/Editor/Projects/Comet/Game.korvelproj | Comet |  |  |  | - | exists | 0 | 400 |  | 0 | 0 | - | -",
        "gone/Game.korvelproj | stored | 1.0.0 |  |  | - | - | 300 | 0 |  | 0 | 0 | - | -",
        "projects/Recent/Game.korvelproj | Recent | 2.0.0 |  |  | - | exists | 0 | 200 |  | 0 | 0 | - | -",
        "data/Korvel/Projects/" + korvel::sha256Hex(origin + "\n" + kCloudId) +
            "/Author/3/Game.korvelproj | Copy 3 |  | " + origin + " | Draft | - | exists | 0 | 100 | " + kCloudId +
            " | 3 | " + units650 + " | copy | -",
        "projects/BadPin/Game.korvelproj | stored |  |  |  | - | - | 50 | 0 |  | 0 | 0 | - | -",
    };
    // The single-reader list is checked against the written expectation first, so the threaded
    // runs are compared with a known result. They are repeated because a fault in timing need not
    // show in one run.
    const std::vector<std::string> once = listedWith(1);
    EXPECT_EQ(once, expected);
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(listedWith(8), once) << "round " << round;
        ASSERT_EQ(listedWith(3), once) << "round " << round;
    }
}

// Members of the wrong kind fail the listing with the message of the first one in history
// order, however many threads read the projects.
TEST_F(ListOnThreadsTest, TheFirstFailingEntryInHistoryOrderFailsTheListing) {
    std::vector<fs::path> projects;
    for (int i = 0; i < 12; ++i) projects.push_back(project("P" + std::to_string(i), 100 + i));
    // Even places keep a project that exists and odd ones point to a missing file, so failures are
    // met both with and without a manifest to read.
    const auto broken = [&](int at, const char* key, const Json& value) {
        Json e = entry(at % 2 == 0 ? projects[at] : root / "gone" / std::to_string(at) / "Game.korvelproj");
        e.member(key) = value;
        return e;
    };
    struct Case {
        std::vector<std::pair<int, Json>> entries;
        std::string message;
    };
    // Pairs may be given in any order; the lower place decides. In the first case the wrong opened
    // at 3 must win over the wrong name at 9, giving "Expected integer". The last two show that a
    // bad hidden mark gets no precedence: at 11 it loses to place 4, at 5 it beats place 8.
    const Case cases[] = {
        {{{9, broken(9, "name", 5)}, {3, broken(3, "opened", "now")}}, "Expected integer"},
        {{{3, broken(3, "name", 5)}, {10, broken(10, "opened", "now")}}, "Expected string"},
        {{{2, broken(2, "favorite", 1)}, {7, broken(7, "name", false)}}, "Expected boolean"},
        {{{11, broken(11, "hidden", "no")}, {4, broken(4, "opened", "now")}}, "Expected integer"},
        {{{5, broken(5, "hidden", "no")}, {8, broken(8, "opened", "now")}}, "Expected boolean"},
    };
    for (const Case& c : cases) {
        Json::Array history;
        // Starts from twelve sound records and then overwrites the chosen places, so no other
        // entry can cause a failure.
        for (int i = 0; i < 12; ++i) history.push_back(entry(projects[i], i));
        for (const auto& [at, e] : c.entries) history[at] = e;
        writeSettings(history);
        for (unsigned readers : {1u, 8u}) {
            Hub model = hub();
            model.setProjectReaders(readers);
            EXPECT_EQ(failureOf([&] { model.projects(); }), c.message) << history.size() << " " << readers;
        }
    }
}

}  // namespace
}  // namespace hub

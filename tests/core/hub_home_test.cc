/*
 * Checks which folder the hub uses for storage and when it refuses one. A non-empty
 * KORVEL_HUB_HOME wins, then the home named in the pointer file, then the default below the data
 * folder. Links are resolved in a folder as it enters from outside, but refused in the parts the
 * hub adds below it. Results are compared as text, which is either the path or the message of the
 * failure.
 */
#include "core/hub_home.h"

#include "tests/support/failure.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::outcomeOf;

class HubHomeTest : public korvel::testing::TempHome {
protected:
    fs::path defaultHome() const { return root / "data" / "Korvel" / "Hub"; }
    // The pointer lies beside the default Hub folder, not inside it, so it can be found before the
    // home is known.
    fs::path pointer() const { return root / "data" / "Korvel" / "HubStorage.json"; }
};

TEST_F(HubHomeTest, ValidatesAndNormalisesFolders) {
    writeText(root / "file", "x");
    fs::create_directories(root / "real" / "sub");
    fs::create_symlink(root / "real", root / "linked");
    fs::create_symlink(root / "nowhere", root / "dangling");
    fs::create_directory_symlink(root / "round", root / "loop");
    fs::create_directory_symlink(root / "loop", root / "round");
    // This link points to itself, so it can be reached by way of linked but never resolved.
    fs::create_directory_symlink(root / "real" / "loop", root / "real" / "loop");
    const std::string r = root.string();
    struct Case {
        std::string path;
        std::string outcome;
    };
    // The bad names include a part ending in a dot or a space, which is refused even in the middle
    // of the path. For linked/loop/Hub, linked is first resolved to real, so the message names
    // real/loop and not the path as given.
    const Case cases[] = {
        {r + "/Users/me/Hub", r + "/Users/me/Hub"},
        {r + "/Users//me/./Hub/", r + "/Users/me/Hub"},
        {"/", "Use an absolute local folder for Hub storage"},
        {"", "Use an absolute local folder for Hub storage"},
        {"relative/hub", "Use an absolute local folder for Hub storage"},
        {"/.", "Choose a folder below the drive root"},
        {"//", "Use an absolute local folder for Hub storage"},
        {r + "/a../b", "Invalid Hub storage folder"},
        {r + "/a/../b", "Invalid Hub storage folder"},
        {r + "/a /b", "Invalid Hub storage folder"},
        {r + "/a:b", "Invalid Hub storage folder"},
        {r + "/a\\b", "Invalid Hub storage folder"},
        {r + "/a?", "Invalid Hub storage folder"},
        {r + "/a\nb", "Invalid Hub storage folder"},
        {r + "/file/Hub", "Expected an ordinary local folder: " + r + "/file"},
        {r + "/dangling/Hub", "Expected an ordinary local folder: " + r + "/dangling"},
        // Components are checked in order, so a file before a bad name is reported first.
        {r + "/file/a.", "Expected an ordinary local folder: " + r + "/file"},
        {r + "/dangling/a:b", "Expected an ordinary local folder: " + r + "/dangling"},
        // Links above the folder are resolved where the folder enters the hub.
        {r + "/linked/sub/Hub", r + "/real/sub/Hub"},
        // A link that resolves nowhere is named as the first link the walk meets.
        {r + "/loop/Hub", "Expected an ordinary local folder: " + r + "/loop"},
        {r + "/linked/loop/Hub", "Expected an ordinary local folder: " + r + "/real/loop"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcomeOf([&] { return validateHubFolder(c.path); }), c.outcome) << c.path;
    }
    // Validation accepted a path below Users without creating anything.
    EXPECT_FALSE(fs::exists(root / "Users"));
}

TEST_F(HubHomeTest, DefaultHomeIsUnderTheDataFolder) {
    EXPECT_EQ(defaultHubHome(), defaultHome());
    EXPECT_EQ(hubHome(), defaultHome());
    EXPECT_EQ(editorDir(hubHome()), defaultHome() / "Editor");
    EXPECT_FALSE(hubHomeOverridden());
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(outcomeOf(defaultHubHome), "Cannot find local application data");
}

TEST_F(HubHomeTest, LinksAreResolvedOnlyWhereAStorageFolderEnters) {
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "data", root / "linked-data");
    // The target does not exist yet; the link dangles until store is created further down, before
    // the variable points to it.
    fs::create_directory_symlink(root / "store", root / "linked-store");
    ::setenv("XDG_DATA_HOME", (root / "linked-data").c_str(), 1);
    EXPECT_EQ(defaultHubHome(), defaultHome());
    EXPECT_EQ(hubHome(), defaultHome());

    // The editor's folder lies below the storage folder: a link there is refused, not followed.
    fs::create_directories(defaultHome());
    fs::create_directory_symlink(root / "elsewhere", defaultHome() / "Editor");
    EXPECT_EQ(outcomeOf([&] { return editorDir(hubHome()); }),
              "Expected an ordinary local folder: " + (defaultHome() / "Editor").string());
    fs::create_directories(root / "store");
    ::setenv("KORVEL_HUB_HOME", (root / "linked-store").c_str(), 1);
    EXPECT_EQ(hubHome(), root / "store");
    fs::create_directory_symlink(root / "elsewhere", root / "store" / "Editor");
    EXPECT_EQ(outcomeOf([&] { return editorDir(hubHome()); }),
              "Expected an ordinary local folder: " + (root / "store" / "Editor").string());
    ::unsetenv("KORVEL_HUB_HOME");

    // Korvel and Korvel/Hub lie below the data folder.
    fs::remove(defaultHome() / "Editor");
    // The real folder is moved away and a link takes its place, so the contents stay reachable and
    // the refusal can come only from the link.
    fs::rename(defaultHome(), root / "elsewhere" / "Hub");
    fs::create_directory_symlink(root / "elsewhere" / "Hub", defaultHome());
    const std::string linkedHub = "Expected an ordinary local folder: " + defaultHome().string();
    EXPECT_EQ(outcomeOf(defaultHubHome), linkedHub);
    EXPECT_EQ(outcomeOf(hubHome), linkedHub);
    // This removes the link and not the folder it leads to. Korvel is then swapped for a link in
    // the same way, and the message names that higher folder.
    fs::remove(defaultHome());
    fs::rename(defaultHome().parent_path(), root / "elsewhere" / "Korvel");
    fs::create_directory_symlink(root / "elsewhere" / "Korvel", defaultHome().parent_path());
    EXPECT_EQ(outcomeOf(hubHome), "Expected an ordinary local folder: " + defaultHome().parent_path().string());
}

TEST_F(HubHomeTest, EnvironmentOverridesEverything) {
    // This content would make hubHome fail if it were parsed, so the path returned below shows
    // that the variable comes before the pointer file.
    writeText(pointer(), "not json");
    ::setenv("KORVEL_HUB_HOME", (root / "custom" / "Hub").c_str(), 1);
    EXPECT_TRUE(hubHomeOverridden());
    EXPECT_EQ(hubHome(), root / "custom" / "Hub");
    // An override may name a folder that does not exist yet, and asking for it does not create it.
    // A home from the pointer file has to exist already.
    EXPECT_FALSE(fs::exists(root / "custom"));
    ::setenv("KORVEL_HUB_HOME", "relative", 1);
    EXPECT_EQ(outcomeOf(hubHome), "Use an absolute local folder for Hub storage");
    ::setenv("KORVEL_HUB_HOME", "", 1);
    // An empty variable counts as not set.
    EXPECT_FALSE(hubHomeOverridden());
}

TEST_F(HubHomeTest, PointerFileChoosesTheHome) {
    // Three kinds of folder: one with a hub.json file, one without, and one where hub.json is
    // itself a folder. Only the first is accepted as a home.
    writeText(root / "moved" / "hub.json", "{\"schema\":1}");
    fs::create_directories(root / "empty");
    fs::create_directories(root / "odd" / "hub.json");
    const std::string r = root.string();
    const std::string p = pointer().string();
    struct Case {
        std::string content;
        std::string outcome;
    };
    // An empty or absent home means the default, but the schema must be the integer 1, so 1.0 is
    // refused. The unclosed object is 11 bytes long, so its error is at byte 11, just past the
    // end. The escaped zero is valid JSON and fails only later, as a path. The last row is one
    // byte over 1 MiB and is refused as unreadable before its content matters.
    const Case cases[] = {
        {"{\"home\":\"\",\"schema\":1}", defaultHome().string()},
        {"{\"schema\":1}", defaultHome().string()},
        {"\xEF\xBB\xBF{\"home\":\"" + r + "/moved\",\"schema\":1}", r + "/moved"},
        {"{\"home\":\"" + r + "/empty\",\"schema\":1}",
         "Hub storage is unavailable. Reconnect it or run korvel storage --default"},
        {"{\"home\":\"" + r + "/gone\",\"schema\":1}",
         "Hub storage is unavailable. Reconnect it or run korvel storage --default"},
        {"{\"home\":\"" + r + "/odd\",\"schema\":1}", "Expected an ordinary local file: " + r + "/odd/hub.json"},
        {"{\"home\":\"relative\",\"schema\":1}", "Use an absolute local folder for Hub storage"},
        {"{\"home\":\"/x\\u0000y\",\"schema\":1}", "Invalid UTF-8 path"},
        {"{\"home\":\"" + r + "/moved\",\"schema\":2}",
         "Unsupported Hub storage settings. Run korvel storage --default"},
        {"[]", "Unsupported Hub storage settings. Run korvel storage --default"},
        {"{\"schema\":1.0}", "Expected integer"},
        {"{\"schema\":1", "Expected '}' at byte 11"},
        {"{\"home\":\"\xFF\",\"schema\":1}", "Expected UTF-8 JSON up to 16 MiB"},
        {std::string(1048577, ' '), "Cannot read " + p},
    };
    for (const Case& c : cases) {
        writeText(pointer(), c.content);
        // Only the first 60 bytes are printed, as the last row would otherwise flood the output.
        EXPECT_EQ(outcomeOf(hubHome), c.outcome) << c.content.substr(0, 60);
    }
}

TEST_F(HubHomeTest, PointerFileMustBeAnOrdinaryFile) {
    // The content is valid and would give the default home, so the failure below is due to the
    // link alone.
    writeText(root / "elsewhere.json", "{\"home\":\"\",\"schema\":1}");
    fs::create_directories(pointer().parent_path());
    fs::create_symlink(root / "elsewhere.json", pointer());
    EXPECT_EQ(outcomeOf(hubHome), "Expected an ordinary local file: " + pointer().string());
}

}  // namespace
}  // namespace hub

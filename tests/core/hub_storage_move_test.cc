/*
 * Follows a move of Hub storage by setHubHome(), which gives an empty target a copy of the
 * settings, accepts an existing profile as it is, and records the choice in HubStorage.json next
 * to the default home. hubHome() answers from that pointer, where an empty "home" stands for the
 * default folder. The fixture first writes settings into the default home, so each move starts
 * from a known profile. Refusals are checked through folder snapshots and the absence of the
 * pointer.
 */
#include "core/hub_storage_move.h"

#include "core/hub_home.h"
#include "tests/support/failure.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;
using korvel::testing::snapshotFolder;

class HubStorageMoveTest : public korvel::testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        writeText(defaultHome() / "hub.json", kCurrent);
    }

    fs::path defaultHome() const { return root / "data" / "Korvel" / "Hub"; }
    fs::path pointer() const { return root / "data" / "Korvel" / "HubStorage.json"; }

    // The preview channel makes a copy of these settings differ from a freshly seeded
    // {"schema":1}.
    static constexpr const char* kCurrent = "{\"channel\":\"preview\",\"schema\":1}";
};

TEST_F(HubStorageMoveTest, EmptyFolderReceivesACopyOfTheSettings) {
    // An empty versions folder and a lock file do not count as content, so this target still
    // passes as empty.
    fs::create_directories(root / "new" / "versions");
    writeText(root / "new" / "hub.lock", "");
    // The empty last part adds a trailing slash, which must not reach the pointer.
    setHubHome(root / "new" / "");
    EXPECT_EQ(readText(root / "new" / "hub.json"), kCurrent);
    EXPECT_EQ(readText(pointer()), "{\"home\":\"" + (root / "new").string() + "\",\"schema\":1}");
    EXPECT_EQ(hubHome(), root / "new");
    // The settings are copied, not moved: the old folder keeps its file.
    EXPECT_EQ(readText(defaultHome() / "hub.json"), kCurrent);

    setHubHome(root / "missing" / "Hub");
    EXPECT_EQ(readText(root / "missing" / "Hub" / "hub.json"), kCurrent);
    EXPECT_EQ(hubHome(), root / "missing" / "Hub");
}

// HubStorage.json is written only under HubStorage.lock, so what writers killed mid-way left of it
// goes with the next move; hub.json's leftovers beside it are not the pointer's to remove.
TEST_F(HubStorageMoveTest, MoveRemovesWhatKilledWritersLeftOfThePointer) {
    const fs::path folder = pointer().parent_path();
    // The first name has one number fewer than the leftover that is removed, and the second
    // belongs to hub.json. Both must survive, so the clean-up has to match the full form of the
    // pointer's own temporary names.
    const char* const kept[] = {"HubStorage.json.5124.90233718.tmp", "hub.json.5124.90233718.0.tmp"};
    writeText(folder / "HubStorage.json.5124.90233718.0.tmp", "left");
    for (const char* name : kept) writeText(folder / name, "other");
    setHubHome(root / "new");
    EXPECT_FALSE(fs::exists(folder / "HubStorage.json.5124.90233718.0.tmp"));
    for (const char* name : kept) EXPECT_EQ(readText(folder / name), "other") << name;
    EXPECT_EQ(hubHome(), root / "new");
}

TEST_F(HubStorageMoveTest, ExistingProfileIsKeptAsItIs) {
    // The odd spacing and the extra member would change if the file were parsed and written again,
    // so equal text shows it was left alone. notes.txt does no harm here because hub.json marks
    // the folder as a profile.
    writeText(root / "profile" / "hub.json", "{\"schema\":1, \"other\": true}");
    writeText(root / "profile" / "notes.txt", "mine");
    setHubHome(root / "profile");
    EXPECT_EQ(readText(root / "profile" / "hub.json"), "{\"schema\":1, \"other\": true}");
    EXPECT_EQ(hubHome(), root / "profile");
}

TEST_F(HubStorageMoveTest, RefusalsChangeNothing) {
    writeText(root / "busy" / "notes.txt", "mine");
    writeText(root / "future" / "hub.json", "{\"schema\":2}");
    writeText(root / "fileversions" / "versions", "");
    // Even an empty Editor folder makes the target count as occupied, unlike the empty versions
    // folder accepted above.
    fs::create_directories(root / "editor" / "Editor");
    struct Case {
        fs::path target;
        std::string message;
    };
    const Case cases[] = {
        {root / "busy", "Choose an empty directory or an existing Hub profile"},
        {root / "editor", "Choose an empty directory or an existing Hub profile"},
        {root / "future", "Unsupported Korvel Hub settings"},
        {root / "fileversions", "Expected an ordinary local folder: " + (root / "fileversions" / "versions").string()},
        {"relative", "Use an absolute local folder for Hub storage"},
    };
    for (const Case& c : cases) {
        const korvel::testing::FolderSnapshot before = snapshotFolder(c.target);
        EXPECT_EQ(failureOf([&] { setHubHome(c.target); }), c.message) << c.target;
        EXPECT_FALSE(fs::exists(pointer()));
        // A lock file's existence means nothing; only what it guards must stay as it was.
        korvel::testing::FolderSnapshot after = snapshotFolder(c.target);
        // Dropped from the later snapshot only, since a refused move may have created the lock
        // file.
        after.erase("hub.lock");
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(readText(defaultHome() / "hub.json"), kCurrent);
}

TEST_F(HubStorageMoveTest, EnvironmentOverrideBlocksTheMove) {
    ::setenv("KORVEL_HUB_HOME", (root / "env").c_str(), 1);
    // Taken over the whole root and compared without exceptions, so this refusal may not even
    // leave a lock file.
    const korvel::testing::FolderSnapshot before = snapshotFolder(root);
    EXPECT_EQ(failureOf([&] { setHubHome(root / "new"); }), "Unset KORVEL_HUB_HOME before changing Hub storage");
    EXPECT_EQ(snapshotFolder(root), before);
}

TEST_F(HubStorageMoveTest, TargetIsValidatedBeforeTheDefaultIsSought) {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // Without both variables no default home can be found, yet the relative path gets its own
    // message, so the target is checked first.
    EXPECT_EQ(failureOf([&] { setHubHome("relative"); }), "Use an absolute local folder for Hub storage");
    EXPECT_EQ(failureOf([&] { setHubHome(root / "new"); }), "Cannot find local application data");
}

TEST_F(HubStorageMoveTest, MovingToTheFolderInUseWritesNothing) {
    setHubHome(root / "new");
    // Taken after the first move, so what that move created is in both snapshots.
    const korvel::testing::FolderSnapshot before = snapshotFolder(root);
    setHubHome(root / "new");
    EXPECT_EQ(snapshotFolder(root), before);
}

TEST_F(HubStorageMoveTest, BackToTheDefaultWorksWhileTheMovedFolderIsGone) {
    setHubHome(root / "new");
    // Stands for storage that is disconnected: the pointer still names the folder. A move
    // elsewhere is then refused, and the way back to the default stays open.
    fs::remove_all(root / "new");
    EXPECT_EQ(failureOf([&] { setHubHome(root / "other"); }),
              "Hub storage is unavailable. Reconnect it or run korvel storage --default");

    // An Editor folder in the default home does not block the return, and the settings already
    // there are kept.
    fs::create_directories(defaultHome() / "Editor");
    setHubHome("");
    EXPECT_EQ(readText(pointer()), "{\"home\":\"\",\"schema\":1}");
    EXPECT_EQ(readText(defaultHome() / "hub.json"), kCurrent);
    EXPECT_EQ(hubHome(), defaultHome());
}

TEST_F(HubStorageMoveTest, DefaultWithoutSettingsIsSeededFresh) {
    setHubHome(root / "new");
    fs::remove_all(root / "new");
    fs::remove_all(defaultHome());
    // Both the old and the default settings are gone, so there is nothing to copy and a bare
    // document is written. Passing the default path explicitly is stored as an empty "home", just
    // as setHubHome("") does.
    setHubHome(defaultHome());
    EXPECT_EQ(readText(defaultHome() / "hub.json"), "{\"schema\":1}");
    EXPECT_EQ(readText(pointer()), "{\"home\":\"\",\"schema\":1}");
}

}  // namespace
}  // namespace hub

/*
 * Checks how an installation is recognised, how its current version is found, and which version
 * folders may be deleted. The tree has an install root with two stub programs and current.txt, and
 * a versions folder with one complete folder per version. Tests build that tree, spoil one detail
 * and compare the outcome, where outcomeOf gives either the returned path or the failure message
 * as text. Pruning relies on the same reading of current.txt, and removal goes file by file over
 * known names, so anything unexpected keeps its folder.
 */
#include "core/install_layout.h"

#include <fcntl.h>

#include "core/hub_prune.h"
#include "core/launch.h"
#include "platform/lock.h"
#include "platform/process.h"
#include "tests/support/failure.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::outcomeOf;

class InstallLayoutTest : public korvel::testing::TempHome {
protected:
    fs::path install() const { return root / "install"; }

    // Writes current.txt byte for byte, with no newline added, and may be called again to replace
    // it.
    void makeRoot(const std::string& current) {
        writeText(install() / "current.txt", current);
        writeText(install() / "korvel", "stub");
        writeText(install() / "KorvelHub", "stub");
    }

    // Makes a folder that passes the checks: a KorvelHub.json whose version equals the folder
    // name, and nine files that each contain their own name.
    fs::path makeVersion(const std::string& version) {
        const fs::path folder = install() / "versions" / version;
        writeText(folder / "KorvelHub.json", "{\"version\":\"" + version + "\"}");
        for (const char* name : {"korvel", "KorvelMcp", "KorvelHub", "korvel-logic.vsix", "hub.md", "THIRD_PARTY.txt",
                                 "hub-assets/uiPS.spv", "hub-assets/uiVS.spv", "hub-assets/nocturne.theme"}) {
            writeText(folder / name, name);
        }
        return folder;
    }
};

TEST_F(InstallLayoutTest, ProgramFolderIsTheParentOfTheRunningProgram) {
    EXPECT_EQ(exeDir(), fs::canonical("/proc/self/exe").parent_path());
}

TEST_F(InstallLayoutTest, InstallRootNeedsBothStubsOnceItLooksInstalled) {
    const fs::path build = root / "build";
    writeText(build / "versions" / "1.0.0" / "korvel", "");
    // Nothing next to the versions folder suggests an installation yet, so the program's own
    // folder is the answer.
    EXPECT_EQ(installRoot(build / "versions" / "1.0.0"), build / "versions" / "1.0.0");
    // current.txt alone is enough to look installed, and from then on the missing stubs are an
    // error.
    writeText(build / "current.txt", "1.0.0");
    EXPECT_EQ(outcomeOf([&] { return installRoot(build / "versions" / "1.0.0"); }), kIncompleteInstallation);

    makeRoot("1.0.0");
    // On a case-sensitive file system this is a second folder beside versions; the result shows
    // that its name is matched without regard to case.
    writeText(install() / "Versions" / "1.0.0" / "x", "");
    EXPECT_EQ(installRoot(install() / "Versions" / "1.0.0"), install());
    // "old" is not a version, so the path is returned as it is, even below a complete root.
    EXPECT_EQ(installRoot(install() / "versions" / "old"), install() / "versions" / "old");
    // With both stubs in place the root is still recognised, so current.txt is not needed for this
    // step.
    fs::remove(install() / "current.txt");
    EXPECT_EQ(installRoot(install() / "versions" / "1.0.0"), install());
    // Now only the other stub is left. It still marks the parent as an installation, so this is an
    // error and not a fall back to the version folder.
    fs::remove(install() / "korvel");
    EXPECT_EQ(outcomeOf([&] { return installRoot(install() / "versions" / "1.0.0"); }), kIncompleteInstallation);
}

TEST_F(InstallLayoutTest, CurrentVersionIsTakenExactlyAsStored) {
    makeVersion("1.2.3");
    const std::string longVersion = "1.2.3-" + std::string(45, 'a');  // 51 bytes, still valid
    // The folder exists, so the refusal below can only come from reading current.txt.
    makeVersion(longVersion);
    struct Case {
        std::string current;
        std::string outcome;
    };
    // Nothing is trimmed: a newline or a byte order mark makes the content invalid. The marked
    // text is split into two literals because a hex escape takes in as many hex digits as follow,
    // and would swallow the 1 of "1.2.3".
    const Case cases[] = {
        {"1.2.3", (install() / "versions" / "1.2.3").string()},
        {"1.2.3\n", kIncompleteInstallation},
        {"\xEF\xBB\xBF"
         "1.2.3",
         kIncompleteInstallation},
        {longVersion, kIncompleteInstallation},
        {"1.2", kIncompleteInstallation},
        {std::string(1024, '1'), kIncompleteInstallation},
    };
    for (const Case& c : cases) {
        makeRoot(c.current);
        EXPECT_EQ(outcomeOf([&] { return currentVersionDir(install()); }), c.outcome) << c.current.substr(0, 20);
    }
}

TEST_F(InstallLayoutTest, CurrentVersionIsReadWithoutTheVersionFolder) {
    makeRoot("2.0.0-preview.1");
    EXPECT_EQ(readCurrentVersion(install()), "2.0.0-preview.1");
    // Reading the name needs no folder, but turning it into a path does, and none was made here.
    EXPECT_EQ(outcomeOf([&] { return currentVersionDir(install()); }), kIncompleteInstallation);
    for (const std::string& current : {std::string("2.0.0 "), std::string("")}) {
        makeRoot(current);
        EXPECT_EQ(outcomeOf([&] { return readCurrentVersion(install()); }), kIncompleteInstallation) << current;
    }
    fs::remove(install() / "current.txt");
    EXPECT_EQ(outcomeOf([&] { return readCurrentVersion(install()); }), kIncompleteInstallation);
}

TEST_F(InstallLayoutTest, VersionFolderIsChecked) {
    makeRoot("1.0.0-rc.1");
    struct Case {
        std::function<void(const fs::path&)> spoil;
        std::string outcome;
    };
    // The second record is 24 bytes of valid JSON followed by 1003 spaces, 1027 in all, so it
    // fails by size and not by syntax. A record with the wrong type or broken syntax passes on the
    // JSON reader's own message instead of the general one.
    const Case cases[] = {
        {[](const fs::path& f) { writeText(f / "KorvelHub.json", "{\"version\":\"1.0.0\"}"); },
         kIncompleteInstallation},
        {[](const fs::path& f) {
             writeText(f / "KorvelHub.json", "{\"version\":\"1.0.0-rc.1\"}" + std::string(1003, ' '));
         },
         kIncompleteInstallation},
        {[](const fs::path& f) { writeText(f / "KorvelHub.json", "{\"version\":1}"); }, "Expected string"},
        {[](const fs::path& f) { writeText(f / "KorvelHub.json", "{"); }, "Expected JSON string at byte 1"},
        {[](const fs::path& f) {
             // The link leads to the untouched record, so it is refused for being a link.
             fs::rename(f / "KorvelHub.json", f / "real.json");
             fs::create_symlink(f / "real.json", f / "KorvelHub.json");
         },
         kIncompleteInstallation},
        {[](const fs::path& f) { fs::remove(f / "KorvelMcp"); }, kIncompleteInstallation},
        {[](const fs::path& f) {
             // The name is still there but is now a folder, so checking for mere existence would
             // not be enough.
             fs::remove(f / "korvel");
             fs::create_directory(f / "korvel");
         },
         kIncompleteInstallation},
    };
    for (const Case& c : cases) {
        fs::remove_all(install() / "versions");
        const fs::path folder = makeVersion("1.0.0-rc.1");
        // The folder must pass before it is spoiled; otherwise a fault in makeVersion could pass
        // for the expected refusal.
        EXPECT_EQ(versionDir(install(), "1.0.0-rc.1"), folder);
        c.spoil(folder);
        EXPECT_EQ(outcomeOf([&] { return currentVersionDir(install()); }), c.outcome);
    }
}

class PruneTest : public InstallLayoutTest {
protected:
    void SetUp() override {
        InstallLayoutTest::SetUp();
        makeRoot("1.0.0");
        // Two versions below the current 1.0.0, the current one itself, and one above it. A
        // release candidate comes before its release, so 1.0.0-rc.1 is an older version.
        for (const char* version : {"0.9.0", "1.0.0-rc.1", "1.0.0", "1.1.0"}) {
            makeVersion(version);
        }
        // Not a version name, so pruning has to leave it alone.
        fs::create_directories(install() / "versions" / "old");
    }

    bool present(const std::string& version) const { return fs::exists(install() / "versions" / version); }
};

TEST_F(PruneTest, CurrentVersionRemovesOlderVersions) {
    pruneOldVersions(install() / "versions" / "1.0.0");
    EXPECT_FALSE(present("0.9.0"));
    EXPECT_FALSE(present("1.0.0-rc.1"));
    EXPECT_TRUE(present("1.0.0"));
    EXPECT_TRUE(present("1.1.0"));
    EXPECT_TRUE(present("old"));
}

TEST_F(PruneTest, OnlyTheCurrentVersionPrunesAndNeverWhileTheMarkerIsHeld) {
    const korvel::testing::FolderSnapshot before = korvel::testing::snapshotFolder(install());
    // current.txt names 1.0.0, so a program started from 1.1.0 may not delete anything, although
    // older folders exist.
    pruneOldVersions(install() / "versions" / "1.1.0");
    EXPECT_EQ(korvel::testing::snapshotFolder(install()), before);
    {
        // The marker is held for this block only. After it, the missing current.txt is the one
        // thing left that can stop the pruning.
        const std::optional<korvel::platform::Handle> marker = korvel::platform::tryNamedLock("Korvel.Hub.Installer");
        ASSERT_TRUE(marker);
        pruneOldVersions(install() / "versions" / "1.0.0");
        EXPECT_EQ(korvel::testing::snapshotFolder(install()), before);
    }
    fs::remove(install() / "current.txt");
    pruneOldVersions(install() / "versions" / "1.0.0");
    EXPECT_TRUE(present("0.9.0"));
}

TEST_F(PruneTest, VersionInUseOrWithOddFilesKeepsAllItsFiles) {
    const fs::path old = install() / "versions" / "0.9.0";
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // These outlive the arrange step, because the file or process must still be in use when the
    // removal runs. -1 means that no file is open.
    int held = -1;
    korvel::platform::Handle running;
    const Case cases[] = {
        {"a file held open", [&] { held = ::open((old / "hub.md").c_str(), O_RDONLY | O_CLOEXEC); }},
        {"its program running",
         [&] {
             // The copy takes the place of the korvel file, so the process really runs from inside
             // the version folder. It sleeps for 30 seconds unless the loop ends it sooner.
             fs::copy_file("/bin/sleep", old / "korvel", fs::copy_options::overwrite_existing);
             running = korvel::launchProcess({old / "korvel", root, {"30"}}, false, nullptr,
                                             korvel::CaptureStream::Output, {}, nullptr, nullptr);
         }},
        {"a read-only file",
         [&] { fs::permissions(old / "hub.md", fs::perms::owner_write, fs::perm_options::remove); }},
        {"a second hard link", [&] { fs::create_hard_link(old / "hub.md", root / "other-name"); }},
        {"a linked asset",
         [&] {
             fs::remove(old / "hub-assets" / "uiPS.spv");
             fs::create_symlink(root / "x", old / "hub-assets" / "uiPS.spv");
         }},
    };
    for (const Case& c : cases) {
        fs::remove_all(old);
        fs::remove_all(root / "other-name");
        makeVersion("0.9.0");
        c.arrange();
        const korvel::testing::FolderSnapshot before = korvel::testing::snapshotFolder(old);
        // outcomeOf expects a path, so a removal that wrongly succeeds gives an empty one and
        // fails the comparison.
        EXPECT_EQ(outcomeOf([&] {
                      removeHubVersion(install(), "0.9.0");
                      return fs::path();
                  }),
                  kIncompleteInstallation)
            << c.what;
        // One unsuitable file keeps the whole version: the check has to finish before the first
        // deletion, or half a version would remain.
        EXPECT_EQ(korvel::testing::snapshotFolder(old), before) << c.what;
        // The exchange resets the number as it closes the file, so the next round does not close
        // it again.
        if (held >= 0) {
            ::close(std::exchange(held, -1));
        }
        if (running) {
            // Ends the process here, so that it is not still in use during the next case.
            korvel::platform::terminate(running.get());
            running.reset();
        }
    }
}

TEST_F(PruneTest, ExtraFileKeepsTheFolder) {
    const fs::path old = install() / "versions" / "0.9.0";
    writeText(old / "hub-assets" / "extra.txt", "mine");
    removeHubVersion(install(), "0.9.0");
    // An unknown file does not block the removal, unlike an unsuitable known one. The known files
    // go, and the folders that still hold the extra file stay.
    EXPECT_EQ(korvel::testing::snapshotFolder(old),
              (korvel::testing::FolderSnapshot{{"hub-assets", "folder"}, {"hub-assets/extra.txt", "mine"}}));
}

}  // namespace
}  // namespace hub

/*
 * Runs installVersion against catalogs that the fixture publishes, and checks the resulting
 * folders and the exact failure text. With false as its last argument the call makes a new version
 * folder; with true it repairs, replacing an existing managed one. Repairs that fail are compared
 * with a snapshot taken beforehand, since the old copy must survive them unchanged. Repairs that
 * succeed either remove the old copy or keep it whole under a recovery name, depending on what it
 * held.
 */
#include "runtimes/version_install.h"

#include <gtest/gtest.h>

#include "core/storage_names.h"
#include "runtimes/install_files.h"
#include "runtimes/managed_record.h"
#include "runtimes/runtime_in_use.h"
#include "tests/runtimes/editor_data.h"
#include "tests/support/failure.h"
#include "tests/support/few_descriptors.h"
#include "tests/support/install_fixture.h"
#include "tests/support/syscall_trap.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::names::Program;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

// Adds to the shared fixture a repair that returns its failure as text, and a way to fill a
// version folder with the files an editor leaves there.
class VersionInstallTest : public korvel::testing::InstallTest {
protected:
    // The true asks for a repair of 1.4.0. The result is the message of the failure, or
    // kNoFailure, so tests can compare it directly without catching anything.
    std::string repairFailure() {
        return failureOf([&] { installVersion(catalog(), "1.4.0", versions(), true); });
    }

    // The old copy's editor files, as the editor leaves them.
    void useEditor(const fs::path& folder) {
        // A repair treats these files differently: the layout and the recent list go into the new
        // copy, the screenshot moves to the editor folder under root, and the cached preview is
        // not carried over.
        writeText(folder / "studio.layout", korvel::testing::kLayout);
        writeText(folder / "recent.txt", korvel::testing::recentList(2));
        writeText(folder / "Shot-1234567890123.png", korvel::testing::screenshot());
        // The key inside the preview begins with the "ab" that ends its file name and is filled up
        // to 64 characters.
        writeText(folder / "Cache" / "Previews" / "preview-v1-ab.rgba",
                  korvel::testing::preview("ab" + std::string(62, 'c'), "pixels"));
    }
};

TEST_F(VersionInstallTest, InstallsACompleteManagedCopyAndCreatesTheFolders) {
    publish({enginePackage("1.4.0", {Json{{"path", "bin/tool"}, {"text", "tool"}}})});
    // None of these folders exists yet, so the install has to create the whole chain.
    const fs::path deep = root / "new" / "home" / "versions";
    // The trailing slash must make no difference: the version still ends up in deep / "1.4.0".
    installVersion(catalog(), "1.4.0", deep.string() + "/", false);
    EXPECT_TRUE(isManagedRuntime(deep / "1.4.0"));
    EXPECT_EQ(readText(deep / "1.4.0" / "bin" / "tool"), "tool");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(deep)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 2u);  // the version and the lock file, which is free again
    // This would throw if the install still held the lock. The lock taken here is a temporary and
    // is released again at the end of the statement.
    EXPECT_NO_THROW(lockVersions(deep));
}

TEST_F(VersionInstallTest, RefusesBeforeAnyDownload) {
    publish({enginePackage("1.4.0")});
    // Without its package, any download would fail with another message.
    fs::remove_all(catalogPath().parent_path() / "packages");
    fs::create_directories(versions());
    struct Case {
        std::string name;
        // Runs after the 1.4.0 target has been cleared, so a case builds only the state it needs.
        std::function<void()> prepare;
        std::string version;
        bool repair;
        std::string message;
    };
    // A new install refuses whatever already stands at the target, even an empty folder, and names
    // a link separately. Repair has the opposite precondition: the folder must exist and contain
    // the managed record.
    const Case cases[] = {
        {"invalid version", [] {}, "1.4", false, "Invalid Korvel version"},
        {"not listed", [] {}, "1.4.1", false, "Version is not in this runtime catalog"},
        {"empty folder", [&] { fs::create_directory(target("1.4.0")); }, "1.4.0", false,
         "Version folder already exists"},
        {"stray file", [&] { writeText(target("1.4.0"), "x"); }, "1.4.0", false, "Version folder already exists"},
        {"link", [&] { fs::create_directory_symlink(root, target("1.4.0")); }, "1.4.0", false,
         "Linked path: " + target("1.4.0").string()},
        {"repair of nothing", [] {}, "1.4.0", true, "Missing folder: " + target("1.4.0").string()},
        {"repair of a folder not managed", [&] { writeText(target("1.4.0") / "KorvelEditor", "x"); }, "1.4.0", true,
         "Missing file: " + (target("1.4.0") / kManagedRecordName).string()},
    };
    for (const Case& test : cases) {
        // Handles a folder, a file, a link or nothing at all. For the link case it matters that
        // remove_all deletes the link itself and not root, to which it points.
        fs::remove_all(target("1.4.0"));
        test.prepare();
        EXPECT_EQ(failureOf([&] { installVersion(catalog(), test.version, versions(), test.repair); }), test.message)
            << test.name;
        EXPECT_TRUE(clean()) << test.name;
    }
}

TEST_F(VersionInstallTest, RepairNeedsTheVersionsFolderAndInstallRefusesABusyOne) {
    publish({enginePackage("1.4.0")});
    // Repair does not create the versions folder. The message names that folder and not the
    // version's, so it is looked at first.
    EXPECT_EQ(repairFailure(), "Missing folder: " + versions().string());
    fs::create_directories(versions());
    // Has to be a named variable: a temporary would give the lock back before the install is
    // tried. A holder in the same process is enough to make the folder busy.
    const LockFile held = lockVersions(versions());
    EXPECT_EQ(failureOf([&] { installVersion(catalog(), "1.4.0", versions(), false); }),
              "Korvel versions are busy or the folder is not writable");
}

TEST_F(VersionInstallTest, PackageThatFailsVerificationLeavesNothing) {
    // Offset 2, set on the next line, lies within the nine characters of "tool body", so the
    // listed hash of bin/tool no longer matches its contents.
    Json package = enginePackage("1.4.0", {Json{{"path", "bin/tool"}, {"text", "tool body"}}});
    package.member("flip") = Json{{"path", "bin/tool"}, {"offset", 2}};
    publish({package});
    EXPECT_EQ(failureOf([&] { installVersion(catalog(), "1.4.0", versions(), false); }),
              "Invalid SHA-256 for bin/tool");
    // A default snapshot has no entries, so neither a version folder nor a half-filled staging
    // folder may remain.
    EXPECT_EQ(versionsSnapshot(), korvel::testing::FolderSnapshot());
}

TEST_F(VersionInstallTest, RepairCarriesTheEditorFilesOverAndRemovesTheOldCopy) {
    install("1.4.0", {Json{{"path", "bin/tool"}, {"text", "old"}}});
    useEditor(target("1.4.0"));
    // The same version is published again with other contents, so the text of bin/tool tells which
    // copy is in place afterwards.
    publish({enginePackage("1.4.0", {Json{{"path", "bin/tool"}, {"text", "new"}}})});
    EXPECT_EQ(repairFailure(), kNoFailure);
    EXPECT_EQ(readText(target("1.4.0") / "bin" / "tool"), "new");
    EXPECT_EQ(readText(target("1.4.0") / "studio.layout"), korvel::testing::kLayout);
    EXPECT_EQ(readText(target("1.4.0") / "recent.txt"), korvel::testing::recentList(2));
    EXPECT_FALSE(fs::exists(target("1.4.0") / "Cache"));
    EXPECT_FALSE(fs::exists(target("1.4.0") / "Shot-1234567890123.png"));
    // Screenshots leave the versions folder altogether, under the same name and with the same
    // contents, so removing a version later does not take them along.
    EXPECT_EQ(readText(root / kEditorFolderName / "Shot-1234567890123.png"), korvel::testing::screenshot());
    EXPECT_TRUE(isManagedRuntime(target("1.4.0")));
    // The old copy held only its engine and known editor files, all dealt with by now, so no
    // recovery folder is kept for it.
    EXPECT_TRUE(clean());
}

// More screenshots than the process may open files: the old copy still goes, its shots kept.
TEST_F(VersionInstallTest, RepairWithMoreScreenshotsThanOpenFilesRemovesTheOldCopy) {
    install("1.4.0", {Json{{"path", "bin/tool"}, {"text", "old"}}});
    constexpr int kShots = 300;
    // The base has thirteen digits and n stays below 300, so the names keep the form of the
    // screenshot in useEditor: n = 7 gives Shot-2000000000007.png.
    auto shotName = [](int n) { return "Shot-" + std::to_string(2000000000000 + n) + ".png"; };
    for (int n = 0; n < kShots; ++n) {
        writeText(target("1.4.0") / shotName(n), korvel::testing::screenshot());
    }
    publish({enginePackage("1.4.0", {Json{{"path", "bin/tool"}, {"text", "new"}}})});
    // With 40 descriptors to spare, a repair that kept one open for each of the 300 screenshots
    // would run out and fail.
    EXPECT_EQ(korvel::testing::withSpareDescriptors(40, [&] { return repairFailure(); }), kNoFailure);
    EXPECT_EQ(readText(target("1.4.0") / "bin" / "tool"), "new");
    EXPECT_TRUE(clean());
    for (int n = 0; n < kShots; ++n) {
        // ASSERT stops at the first missing screenshot, which avoids up to 300 reports of the same
        // failure.
        ASSERT_TRUE(fs::exists(root / kEditorFolderName / shotName(n))) << n;
    }
}

TEST_F(VersionInstallTest, RepairKeepsAnOldCopyThatHoldsMoreThanItsEngine) {
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> change;
        Json::Array newFiles;
        std::string restored;  // recent.txt of the new copy
    };
    // In these cases the old copy cannot be fully accounted for: it has a file that is not the
    // engine's, an engine file with other contents, or a recent list whose place the new package
    // already fills. The repair still succeeds, but the old copy is kept.
    const Case cases[] = {
        {"user file", [](const fs::path& old) { writeText(old / "notes.txt", "mine"); }, {}, ""},
        {"changed engine file", [](const fs::path& old) { writeText(old / "KorvelLsp", "patched"); }, {}, ""},
        {"packaged recent list",
         [](const fs::path&) {},
         {Json{{"path", "recent.txt"}, {"text", "/p/Game.korvelproj\n"}}},
         "/p/Game.korvelproj\n"},
    };
    for (const Case& test : cases) {
        // Clears the recovery folder of the previous case too; otherwise the count of leftovers
        // below would be wrong from the second case on.
        fs::remove_all(versions());
        install("1.4.0");
        useEditor(target("1.4.0"));
        test.change(target("1.4.0"));
        // Taken after the change, so the foreign or altered file is part of what must survive.
        const korvel::testing::FolderSnapshot old = korvel::testing::snapshotFolder(target("1.4.0"));
        publish({enginePackage("1.4.0", test.newFiles)});
        EXPECT_EQ(repairFailure(), kNoFailure) << test.name;
        // When the old copy is kept, its editor files stay with it. The new copy therefore has no
        // layout, and has a recent list only if its package brought one.
        EXPECT_FALSE(fs::exists(target("1.4.0") / "studio.layout")) << test.name;
        EXPECT_EQ(fs::exists(target("1.4.0") / "recent.txt") ? readText(target("1.4.0") / "recent.txt") : "",
                  test.restored)
            << test.name;
        const std::vector<std::string> kept = leftovers(".korvel-recovery-1.4.0-");
        ASSERT_EQ(kept.size(), 1u) << test.name;
        // The end of the recovery name is not known beforehand, hence the search by prefix. Equal
        // snapshots show that the old copy was kept whole, editor files included.
        EXPECT_EQ(korvel::testing::snapshotFolder(versions() / kept[0]), old) << test.name;
    }
}

TEST_F(VersionInstallTest, FailedRepairLeavesTheOldCopyAsItWas) {
    install("1.4.0");
    useEditor(target("1.4.0"));
    // One snapshot serves both failures below, because the first must leave the folder exactly as
    // the second expects to find it.
    const korvel::testing::FolderSnapshot before = versionsSnapshot();
    Json broken = enginePackage("1.4.0", {Json{{"path", "bin/tool"}, {"text", "tool body"}}});
    // Makes the package incomplete, so this repair fails while reading it, before the old copy may
    // be touched.
    broken.member("cut") = 3;
    publish({broken});
    EXPECT_EQ(repairFailure(), "Incomplete runtime package");
    EXPECT_EQ(versionsSnapshot(), before);

    publish({enginePackage("1.4.0")});
    // Without its package, a download would fail with another message.
    fs::remove_all(catalogPath().parent_path() / "packages");
    run(target("1.4.0"), Program::Editor);
    EXPECT_EQ(repairFailure(), "Korvel 1.4.0 is in use.\nClose Korvel Editor.");
    EXPECT_EQ(versionsSnapshot(), before);
}

TEST_F(VersionInstallTest, EditorStartedDuringTheDownloadStopsTheSwap) {
    install("1.4.0");
    const korvel::testing::FolderSnapshot before = versionsSnapshot();
    // The repair runs in a process of its own, so the test can halt it at a chosen system call and
    // change the surroundings before it goes on.
    korvel::testing::TracedProgram driver(korvel::testing::toolPath("install_driver"),
                                          {"repair", catalog(), "1.4.0", versions().string()});
    // At this point the new copy is staged, as the single install folder shows, but the old one
    // has not yet been swapped out.
    ASSERT_TRUE(driver.runTo(korvel::testing::TrapCall::SyncFileSystem));
    ASSERT_EQ(leftovers(".korvel-install-").size(), 1u);
    // Nothing was running when the repair began, so a check made only at the start would miss this
    // program and replace the version under it.
    run(target("1.4.0"), Program::Workspace);
    // The driver prints the failure with a line end, hence the final newline that the same message
    // lacks elsewhere.
    EXPECT_EQ(driver.finish(), "Korvel 1.4.0 is in use.\nDisconnect the MCP workspace or finish the CLI command.\n");
    EXPECT_EQ(versionsSnapshot(), before);
}

TEST_F(VersionInstallTest, PrivateFolderIsNewOrRefused) {
    fs::create_directories(versions() / ".korvel-install-taken");
    writeText(versions() / ".korvel-install-taken" / "kept", "x");
    // A folder that already exists is never adopted, since its contents could belong to another
    // installation; the file in it must stay as it is.
    EXPECT_EQ(failureOf([&] { createPrivateFolder(versions() / ".korvel-install-taken"); }),
              "Cannot create a private installation folder");
    EXPECT_EQ(readText(versions() / ".korvel-install-taken" / "kept"), "x");
    {
        // The returned StagingFolder owns the folder and removes it at the end of this block. The
        // extra scope is there so that the removal happens before the check that follows.
        StagingFolder staging = createPrivateFolder(versions() / ".korvel-install-new");
        EXPECT_TRUE(fs::is_directory(staging.path));
    }
    EXPECT_FALSE(fs::exists(versions() / ".korvel-install-new"));
}

}  // namespace
}  // namespace hub

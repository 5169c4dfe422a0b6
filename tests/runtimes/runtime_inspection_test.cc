/*
 * Checks the inspection that an installed engine must pass before its files may be removed. Each
 * test starts from a freshly installed package and adds, changes, links or holds files. Files from
 * the manifest must be unchanged, the editor's own files must have their exact format and place,
 * and anything else stops the inspection with a message naming it. A successful inspection
 * collects the editor data, the screenshots and the texts to restore, and adds cache folders to
 * the manifest; moveScreenshots, removeEditorData and deleteRuntimeFiles then work from these
 * results.
 */
#include "runtimes/runtime_inspection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/launch.h"
#include "core/sha256.h"
#include "runtimes/editor_files.h"
#include "runtimes/managed_record.h"
#include "tests/runtimes/editor_data.h"
#include "tests/runtimes/folder_list.h"
#include "tests/support/failure.h"
#include "tests/support/few_descriptors.h"
#include "tests/support/package_fixture.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::kLayout;
using korvel::testing::kNoFailure;
using korvel::testing::preview;
using korvel::testing::recentList;
using korvel::testing::screenshot;

// Builds the message expected for a file that is neither listed in the manifest nor recognised as
// the editor's own.
std::string unrecognized(const std::string& rel) {
    return "Unrecognized file: " + rel + ". Move it out of the installation first.";
}

// Each test gets an installed version 1.4.0 in folder, with the manifest read back from its
// record.
class RuntimeInspectionTest : public korvel::testing::PackageTest {
protected:
    void SetUp() override {
        PackageTest::SetUp();
        folder = install(Json::Array{Json{{"path", "bin/tool"}, {"text", "tool body"}}});
    }

    // An engine unpacked and renamed into place, with the manifest it came from.
    fs::path install(Json::Array files) {
        const Release release = build(Json{{"version", "1.4.0"}, {"files", std::move(files)}});
        StagingFolder staging = newStaging();
        const fs::path target = versions() / "1.4.0";
        // The target is named before the rename because the managed record must hold the final
        // directory; reading the manifest back below depends on it.
        fetchRuntimePackage(catalog(), release, staging, target);
        fs::rename(staging.path, target);
        staging.owned = false;
        manifest = readManagedManifest(target);
        return target;
    }

    std::string inspectionFailure() {
        // An inspection may add cache folders to the manifest it is given. Working on a copy lets
        // a test inspect many times from the same starting point.
        RuntimeManifest copy = manifest;
        return failureOf([&] { inspectRuntime(folder, copy); });
    }

    fs::path folder;
    RuntimeManifest manifest;
};

TEST_F(RuntimeInspectionTest, CleanFolderGivesAnEmptyInspection) {
    const RuntimeInspection inspection = inspectRuntime(folder, manifest);
    EXPECT_TRUE(inspection.kept.empty());
    EXPECT_TRUE(inspection.screenshots.empty());
    EXPECT_TRUE(inspection.restore.empty());
}

TEST_F(RuntimeInspectionTest, KeepsTheEditorsOwnFilesOpen) {
    // A key of 2 + 62 = 64 characters. It begins with "ab", and the preview file must carry that
    // beginning in its name.
    const std::string key = "ab" + std::string(62, 'c');
    writeText(folder / "studio.layout", kLayout);
    writeText(folder / "recent.txt", recentList(8));
    writeText(folder / "Cache" / "Previews" / "preview-v1-ab.rgba", preview(key, "rgba pixels"));
    writeText(folder / "Shot-1234567890123.png", screenshot());
    const RuntimeInspection inspection = inspectRuntime(folder, manifest);
    // The three are the layout, the recent list and the preview. The screenshot is collected apart
    // from them because it is moved and not removed.
    EXPECT_EQ(inspection.kept.size(), 3u);
    ASSERT_EQ(inspection.screenshots.size(), 1u);
    EXPECT_EQ(inspection.screenshots.begin()->first, fs::path("Shot-1234567890123.png"));
    // Only the layout and the recent list are to be restored; the preview is cache data and its
    // text is not saved.
    EXPECT_EQ(inspection.restore,
              (std::map<fs::path, std::string>{{"recent.txt", recentList(8)}, {"studio.layout", kLayout}}));
    // The cache folders have joined the manifest's own, so they can later be deleted together with
    // the engine.
    EXPECT_EQ(korvel::testing::folderList(manifest.folders),
              (std::vector<fs::path>{"Cache", "Cache/Previews", "bin", "shaders"}));
}

TEST_F(RuntimeInspectionTest, OnlyExactEditorFormatsAreRecognised) {
    const std::string key = "ab" + std::string(62, 'c');
    std::string upperDigest = preview(key, "px");
    // Changes only the letters among the 64 characters from 80 to 143. Upper-case hexadecimal
    // would stand for the same digest, but the format allows lower case only.
    for (std::size_t i = 80; i < 144; ++i) upperDigest[i] = static_cast<char>(std::toupper(upperDigest[i]));
    std::string wrongTail = screenshot();
    // Only the last byte differs, so a file with a correct beginning must still be checked to its
    // end.
    wrongTail.back() = 'x';
    struct Case {
        std::string rel;
        std::string content;
        std::string message;
    };
    // Place, name and content must all fit. A layout is accepted at the top level only and a
    // preview only in Cache/Previews. The recent list holds up to 8 absolute project paths, each
    // with a name before the extension and a plain line end. A screenshot needs 13 digits in its
    // name and passes with 57 but not with 56. The path with a null character gives its length,
    // 17, because the text would otherwise end at that character.
    const Case cases[] = {
        {"studio.layout", kLayout, kNoFailure},
        {"studio.layout",
         "korvel-workspace 3\nviewport \nguides 1 \ncollisions 1 \nlibrary 1 \ncollaboration 1 0 0 0\n", kNoFailure},
        {"studio.layout", kLayout.substr(0, kLayout.size() - 6) + "1 2 1\n", unrecognized("studio.layout")},
        {"studio.layout", kLayout.substr(0, kLayout.size() - 1) + "\r\n", unrecognized("studio.layout")},
        {"studio.layout",
         "korvel-workspace 3\nguides 1 4\nviewport 0\ncollisions 1 x\nlibrary 1 o\ncollaboration 1 1 0 1\n",
         unrecognized("studio.layout")},
        {"studio.layout", "korvel-workspace 2" + kLayout.substr(18), unrecognized("studio.layout")},
        {"studio.layout", kLayout + "extra\n", unrecognized("studio.layout")},
        {"bin/studio.layout", kLayout, unrecognized("bin/studio.layout")},
        {"recent.txt", recentList(8, ".korvelproj"), kNoFailure},
        {"recent.txt", recentList(9), unrecognized("recent.txt")},
        {"recent.txt", recentList(1, ".txt"), unrecognized("recent.txt")},
        {"recent.txt", "relative/Game.korvelproj\n", unrecognized("recent.txt")},
        {"recent.txt", "/a/Game.korvelproj\n\n", unrecognized("recent.txt")},
        {"recent.txt", "/a/Game.korvelproj\r\n", unrecognized("recent.txt")},
        {"recent.txt", "/a/.korvelproj\n", unrecognized("recent.txt")},
        {"recent.txt", "/a/Game.korvelproj", unrecognized("recent.txt")},
        {"recent.txt", std::string("/a/G\0.korvelproj\n", 17), unrecognized("recent.txt")},
        {"Shot-1234567890123.png", screenshot(57), kNoFailure},
        {"Shot-1234567890123.png", screenshot(56), unrecognized("Shot-1234567890123.png")},
        {"Shot-1234567890123.png", wrongTail, unrecognized("Shot-1234567890123.png")},
        {"shot-1234567890123.png", screenshot(), unrecognized("shot-1234567890123.png")},
        {"Shot-123456789012.png", screenshot(), unrecognized("Shot-123456789012.png")},
        {"bin/Shot-1234567890123.png", screenshot(), unrecognized("bin/Shot-1234567890123.png")},
        {"Cache/Previews/preview-v1-ab.rgba", preview(key, "px"), kNoFailure},
        {"Cache/Previews/preview-v1-cd.rgba", preview(key, "px"), unrecognized("Cache/Previews/preview-v1-cd.rgba")},
        {"Cache/Previews/preview-v1-ab.rgba", upperDigest, unrecognized("Cache/Previews/preview-v1-ab.rgba")},
        {"Cache/Previews/preview-v1-ab.rgba", preview(key, ""), unrecognized("Cache/Previews/preview-v1-ab.rgba")},
        {"Cache/preview-v1-ab.rgba", preview(key, "px"), unrecognized("Cache/preview-v1-ab.rgba")},
        {"Cache/x", "x", unrecognized("Cache/x")},
        {"notes.txt", "mine", unrecognized("notes.txt")},
    };
    for (const Case& c : cases) {
        writeText(folder / c.rel, c.content);
        EXPECT_EQ(inspectionFailure(), c.message) << c.rel << ": " << c.content;
        // Removing the file leaves the next case alone with its own. Cache folders may stay behind
        // empty, which the inspection accepts.
        fs::remove(folder / c.rel);
    }
}

TEST_F(RuntimeInspectionTest, ForeignFoldersLinksAndChangedFiles) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string message;
        std::function<void()> undo;
    };
    const fs::path tool = folder / "bin" / "tool";
    // Each case changes the folder, states the failure and undoes the change, so the cases do not
    // affect each other. Of the nested foreign folders the outer one is reported. In the
    // changed-byte case the size stays at 9 bytes, so only comparing the content can reveal it.
    const Case cases[] = {
        {"foreign folder", [&] { fs::create_directories(folder / "mine" / "deep"); },
         "Unrecognized folder: mine. Move it out of the installation first.", [&] { fs::remove_all(folder / "mine"); }},
        {"empty cache", [&] { fs::create_directories(folder / "Cache" / "Previews"); }, kNoFailure,
         [&] { fs::remove_all(folder / "Cache"); }},
        {"folder inside the cache", [&] { fs::create_directories(folder / "Cache" / "Other"); },
         "Unrecognized folder: Cache/Other. Move it out of the installation first.",
         [&] { fs::remove_all(folder / "Cache"); }},
        {"linked file", [&] { fs::create_symlink(tool, folder / "link"); },
         "Linked path: " + (folder / "link").string(), [&] { fs::remove(folder / "link"); }},
        {"linked folder", [&] { fs::create_directory_symlink(folder / "bin", folder / "shaders" / "bin"); },
         "Linked path: " + (folder / "shaders" / "bin").string(), [&] { fs::remove(folder / "shaders" / "bin"); }},
        {"read-only listed file", [&] { fs::permissions(tool, fs::perms::owner_write, fs::perm_options::remove); },
         "Read-only runtime file: bin/tool",
         [&] { fs::permissions(tool, fs::perms::owner_write, fs::perm_options::add); }},
        {"read-only foreign file",
         [&] {
             // The file is foreign as well as read-only; the message shows that the missing write
             // permission is noticed first.
             writeText(folder / "notes.txt", "x");
             fs::permissions(folder / "notes.txt", fs::perms::owner_write, fs::perm_options::remove);
         },
         "Read-only runtime file: notes.txt", [&] { fs::remove(folder / "notes.txt"); }},
        {"hard-linked file", [&] { fs::create_hard_link(tool, root / "second"); }, "Linked runtime file: bin/tool",
         [&] { fs::remove(root / "second"); }},
        {"hard-linked record", [&] { fs::create_hard_link(folder / kManagedRecordName, root / "second"); },
         "Linked runtime file: .korvel-runtime.json", [&] { fs::remove(root / "second"); }},
        {"hard-linked screenshot",
         [&] {
             writeText(folder / "Shot-1234567890123.png", screenshot());
             // The content is a valid screenshot, but a second name for the file makes it
             // unrecognised, whereas a listed file in the same state is reported as linked.
             fs::create_hard_link(folder / "Shot-1234567890123.png", root / "second");
         },
         unrecognized("Shot-1234567890123.png"),
         [&] {
             fs::remove(root / "second");
             fs::remove(folder / "Shot-1234567890123.png");
         }},
        {"changed size", [&] { writeText(tool, "tool body!"); },
         "Modified file: bin/tool. Restore it or run Repair first.", [&] { writeText(tool, "tool body"); }},
        {"changed byte", [&] { writeText(tool, "tool bodY"); },
         "Modified file: bin/tool. Restore it or run Repair first.", [&] { writeText(tool, "tool body"); }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(inspectionFailure(), c.message) << c.name;
        c.undo();
    }
    // Shows that the undo steps really brought back the installed state, so no case passed because
    // of leftovers.
    EXPECT_EQ(inspectionFailure(), kNoFailure);
}

TEST_F(RuntimeInspectionTest, FilesHeldOpenStopTheInspection) {
    // An open descriptor is enough to stop the inspection, even though it is read-only and belongs
    // to this same process.
    const int held = ::open((folder / "bin" / "tool").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    EXPECT_EQ(inspectionFailure(), "Close the runtime file first: bin/tool");
    ::close(held);
    // The same rule holds for the editor's own files, which are not in the manifest.
    writeText(folder / "studio.layout", kLayout);
    const int layout = ::open((folder / "studio.layout").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(inspectionFailure(), "Close the runtime file first: studio.layout");
    ::close(layout);
    EXPECT_EQ(inspectionFailure(), kNoFailure);
}

// Out of descriptors, a file is not taken for one another program holds open.
TEST_F(RuntimeInspectionTest, RunningOutOfDescriptorsIsItsOwnFailure) {
    writeText(folder / "studio.layout", kLayout);
    auto inspectLayout = [&] {
        // Each run has its own inspection, so whatever an earlier one kept is released before the
        // next.
        RuntimeInspection inspection;
        return failureOf([&] { inspectUnlistedFile(inspection, folder, "studio.layout", {}); });
    };
    const std::string failure = korvel::testing::withSpareDescriptors(0, inspectLayout);
    const std::string begins = "Cannot inspect " + folder.string() + " (system error ";
    // The system error number is not fixed here. The length check requires at least one character
    // between the opening words and the closing bracket.
    EXPECT_TRUE(failure.starts_with(begins) && failure.ends_with(")") && failure.size() > begins.size() + 1) << failure;
    // A single free descriptor is enough to recognise the layout file.
    EXPECT_EQ(korvel::testing::withSpareDescriptors(1, inspectLayout), kNoFailure);
}

TEST_F(RuntimeInspectionTest, RunningEngineProgramStopsTheInspection) {
    // The new package has the same version and so the same folder. A rename onto a folder that
    // still has content would fail, so the first installation has to go.
    fs::remove_all(folder);
    const fs::path log = root / "engine.log";
    const Json behaviour{{"log", log.string()}, {"KorvelEditor", Json{{"sleepMs", 30000}}}};
    folder = install(Json::Array{
        Json{{"path", "KorvelEditor"}, {"source", (fs::path(KORVEL_TOOLS_DIR) / "engine" / "KorvelEditor").string()}},
        Json{{"path", "fake-engine.json"}, {"text", behaviour.dump()}}});
    korvel::Job job = korvel::Job::create();
    const korvel::platform::Handle editor = korvel::launchProcess({folder / "KorvelEditor", folder, {}}, false, nullptr,
                                                                  korvel::CaptureStream::Output, {}, nullptr, &job);
    while (!fs::exists(log)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The log exists by now, so the program is running and its file is in use; inspecting straight
    // after the launch could come too early.
    EXPECT_EQ(inspectionFailure(), "Close the runtime file first: KorvelEditor");
    job.close();
}

TEST_F(RuntimeInspectionTest, ScreenshotsMoveToTheEditorFolderWithoutReplacingAnything) {
    const fs::path home = root / "storage";
    // Takes one of the two names in advance. The arriving screenshot must then get "-1" before its
    // extension, and the older file must keep its content.
    writeText(home / "Editor" / "Shot-1111111111111.png", "older");
    writeText(folder / "Shot-1111111111111.png", screenshot(60));
    writeText(folder / "Shot-2222222222222.png", screenshot(70));
    RuntimeInspection inspection = inspectRuntime(folder, manifest);
    ASSERT_EQ(inspection.screenshots.size(), 2u);
    moveScreenshots(inspection, home);
    // Screenshots that have been moved leave the inspection, so nothing later treats them as still
    // in the engine folder.
    EXPECT_TRUE(inspection.screenshots.empty());
    EXPECT_EQ(readText(home / "Editor" / "Shot-1111111111111.png"), "older");
    EXPECT_EQ(readText(home / "Editor" / "Shot-1111111111111-1.png"), screenshot(60));
    EXPECT_EQ(readText(home / "Editor" / "Shot-2222222222222.png"), screenshot(70));
    EXPECT_FALSE(fs::exists(folder / "Shot-1111111111111.png"));
    EXPECT_FALSE(fs::exists(folder / "Shot-2222222222222.png"));
}

TEST_F(RuntimeInspectionTest, ScreenshotsAreNotMovedThroughALinkedEditorFolder) {
    const fs::path home = root / "storage";
    fs::create_directories(home);
    fs::create_directories(root / "elsewhere");
    // Following this link would put the user's pictures outside the storage folder. The move must
    // refuse it and leave the screenshot where it was.
    fs::create_directory_symlink(root / "elsewhere", home / "Editor");
    writeText(folder / "Shot-1111111111111.png", screenshot(60));
    RuntimeInspection inspection = inspectRuntime(folder, manifest);
    EXPECT_EQ(failureOf([&] { moveScreenshots(inspection, home); }),
              "Expected an ordinary local folder: " + (home / "Editor").string());
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    EXPECT_TRUE(fs::exists(folder / "Shot-1111111111111.png"));
}

TEST_F(RuntimeInspectionTest, ScreenshotThatCannotMoveToAnotherFileSystem) {
    std::string pattern = "/dev/shm/korvel-test-XXXXXX";
    struct stat shm {};
    struct stat here {};
    // The test makes sense only if both folders are on different devices, since a rename cannot
    // cross file systems. mkdtemp comes first because it replaces the X characters in the pattern
    // that stat then uses.
    if (::mkdtemp(pattern.data()) == nullptr || ::stat(pattern.c_str(), &shm) != 0 ||
        ::stat(folder.c_str(), &here) != 0 || shm.st_dev == here.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on another file system";
    }
    const fs::path home = pattern;
    writeText(folder / "Shot-1111111111111.png", screenshot());
    RuntimeInspection inspection = inspectRuntime(folder, manifest);
    EXPECT_EQ(failureOf([&] { moveScreenshots(inspection, home); }),
              "Cannot move screenshot to " + (home / "Editor" / "Shot-1111111111111.png").string());
    // A move that fails must not lose the picture, so it stays in the engine folder.
    EXPECT_TRUE(fs::exists(folder / "Shot-1111111111111.png"));
    // This folder lies outside the fixture's temporary root and is therefore removed here.
    fs::remove_all(home);
}

TEST_F(RuntimeInspectionTest, EditorDataIsRemovedOnlyWhileItIsTheFileInspected) {
    writeText(folder / "studio.layout", kLayout);
    writeText(folder / "recent.txt", recentList(2));
    RuntimeInspection inspection = inspectRuntime(folder, manifest);
    removeEditorData(inspection);
    EXPECT_TRUE(inspection.kept.empty());
    EXPECT_FALSE(fs::exists(folder / "studio.layout"));
    EXPECT_FALSE(fs::exists(folder / "recent.txt"));

    writeText(folder / "studio.layout", kLayout);
    RuntimeInspection replaced = inspectRuntime(folder, manifest);
    fs::remove(folder / "studio.layout");
    // Another file now stands under the inspected name. Removing by name alone would delete
    // content that was never recognised, so the removal must fail and leave it.
    writeText(folder / "studio.layout", "someone else's");
    EXPECT_EQ(failureOf([&] { removeEditorData(replaced); }), "Cannot remove editor data");
    EXPECT_EQ(readText(folder / "studio.layout"), "someone else's");
}

TEST_F(RuntimeInspectionTest, CacheFoldersGoWithTheEngine) {
    fs::create_directories(folder / "Cache" / "Previews");
    const std::string key = "ab" + std::string(62, 'c');
    writeText(folder / "Cache" / "Previews" / "preview-v1-ab.rgba", preview(key, "px"));
    RuntimeInspection inspection = inspectRuntime(folder, manifest);
    // The order matters: the inspection adds the cache folders to the manifest, this call empties
    // them, and only then can deleting the listed files and folders leave nothing behind.
    removeEditorData(inspection);
    deleteRuntimeFiles(folder, manifest, true);
    EXPECT_FALSE(fs::exists(folder));
}

TEST(RelativeEntryPath, IsLexical) {
    // None of these paths needs to exist, since the result comes from the text alone. A final
    // slash on the base folder makes no difference.
    EXPECT_EQ(relativeEntryPath("/v/1.4.0/bin/tool", "/v/1.4.0"), fs::path("bin/tool"));
    EXPECT_EQ(relativeEntryPath("/v/1.4.0/Cache", "/v/1.4.0/"), fs::path("Cache"));
}

}  // namespace
}  // namespace hub

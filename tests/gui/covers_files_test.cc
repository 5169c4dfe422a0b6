// Cover files of a project folder: which candidates count and in which order, the checks of a
// chosen cover file, and when an existing cover may be replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/sha256.h"
#include "gui/view.h"
#include "tests/gui/covers_fixture.h"

namespace hub::testing {
namespace {

namespace fs = std::filesystem;
using korvel::testing::writeFile;

// Checks how a project's cover files are found, chosen and replaced, using real files in a
// temporary folder. Small one-colour pictures make the first pixel enough to tell which file was
// shown. findProjectCover works on a Cover that its caller keeps and on a stamp that it advances
// when it rebuilds the entry. chooseCoverFile and checkCoverReplaceable return a value or throw,
// so the tests compare messages as well as results.
class CoverFilesTest : public CoverTest {};

TEST_F(CoverFilesTest, CandidatesComeInOrderAndThePreferenceMovesTheLocalCoverLast) {
    const fs::path folder = root / "Orbit";
    Project orbit = projectIn(folder);
    // Each place gets its own colour, so the picture that ends up shown names the file it came
    // from.
    writeFile(folder / ".korvel" / "Cover.png", solidPng(8, 8, kRed));
    writeFile(folder / "Cover.png", solidPng(8, 8, kBlue));
    writeFile(folder / "Assets" / "Cover.png", solidPng(8, 8, kGreen));
    struct Case {
        bool prefer;
        std::vector<fs::path> order;
        Rgba shown;
    };
    const Case cases[] = {
        {false, {folder / ".korvel" / "Cover.png", folder / "Cover.png", folder / "Assets" / "Cover.png"}, kRed},
        {true, {folder / "Cover.png", folder / "Assets" / "Cover.png", folder / ".korvel" / "Cover.png"}, kBlue},
    };
    for (const Case& c : cases) {
        orbit.preferProjectCover = c.prefer;
        Cover cover;
        // The entry takes the current stamp as its key and the stamp moves on by one, so starting
        // at 7 gives key 7 and leaves 8.
        std::int64_t stamp = 7;
        findProjectCover(cover, orbit, stamp);
        std::vector<fs::path> found;
        for (const Cover::Candidate& candidate : cover.candidates) found.push_back(candidate.path);
        EXPECT_EQ(found, c.order);
        EXPECT_EQ(firstPixel(cover.image), c.shown);
        EXPECT_EQ(cover.key, 7);
        EXPECT_EQ(stamp, 8);
        EXPECT_FALSE(cover.needsCheck);
    }
}

TEST_F(CoverFilesTest, UnusableCandidatesAreSkippedForTheNextOne) {
    struct Case {
        const char* why;
        std::function<void(const fs::path& folder)> spoil;  // spoils Cover.png; Assets/Cover.png is green
        bool listed;                                         // the spoilt file still counts as a candidate
    };
    // Size and content are judged only when a picture is loaded, so those two files stay in the
    // list and are passed over. A link or a folder is not an ordinary file and is never listed.
    const Case cases[] = {
        {"a Cover.png of 17 MiB",
         [](const fs::path& folder) {
             // The padding makes the file too big but leaves a picture that would still decode, so
             // the size alone rules it out.
             writeFile(folder / "Cover.png", korvel::testing::withTextChunk(solidPng(8, 8, kBlue), 17 * 1024 * 1024));
         },
         true},
        {"a Cover.png that is no picture", [](const fs::path& folder) { writeFile(folder / "Cover.png", "not a png"); },
         true},
        {"a Cover.png that is a link",
         [](const fs::path& folder) {
             writeFile(folder / "elsewhere.png", solidPng(8, 8, kBlue));
             fs::create_symlink(folder / "elsewhere.png", folder / "Cover.png");
         },
         false},
        {"a folder named Cover.png", [](const fs::path& folder) { fs::create_directories(folder / "Cover.png"); }, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case gets a new folder, numbered from Orbit1, so no spoilt file is carried over
        // into the next.
        const fs::path folder = root / ("Orbit" + std::to_string(++n));
        const Project orbit = projectIn(folder);
        c.spoil(folder);
        writeFile(folder / "Assets" / "Cover.png", solidPng(8, 8, kGreen));
        Cover cover;
        std::int64_t stamp = 1;
        findProjectCover(cover, orbit, stamp);
        EXPECT_EQ(cover.candidates.size(), c.listed ? 2u : 1u);
        EXPECT_EQ(firstPixel(cover.image), kGreen);
    }
}

TEST_F(CoverFilesTest, CandidatesInALinkedFolderDoNotCount) {
    const fs::path folder = root / "Orbit";
    Project orbit = projectIn(folder);
    writeFile(root / "shared" / "Cover.png", solidPng(8, 8, kBlue));
    // The cover inside is an ordinary file. It is the linked folder on the way to it that rules it
    // out.
    fs::create_symlink(root / "shared", folder / "Assets");
    Cover cover;
    std::int64_t stamp = 1;
    findProjectCover(cover, orbit, stamp);
    EXPECT_TRUE(cover.candidates.empty());
    // With no candidate the entry keeps key 0, which also tells it apart from one built at stamp
    // 1.
    EXPECT_EQ(cover.key, 0);
}

TEST_F(CoverFilesTest, AnUnchangedEntryKeepsItsPictureAndAChangedOneIsRebuilt) {
    const fs::path folder = root / "Orbit";
    Project orbit = projectIn(folder);
    writeFile(folder / "Cover.png", solidPng(8, 8, kBlue));
    Cover cover;
    std::int64_t stamp = 1;
    findProjectCover(cover, orbit, stamp);
    ASSERT_EQ(cover.key, 1);
    // Asks for another look at the files. As they are unchanged, key 1 stays and the stamp remains
    // at 2 instead of moving to 3.
    cover.needsCheck = true;
    findProjectCover(cover, orbit, stamp);
    EXPECT_EQ(cover.key, 1);
    EXPECT_EQ(stamp, 2);

    // The local cover goes ahead of the existing one, so the candidates differ and the entry is
    // rebuilt under the next stamp, 2.
    writeFile(folder / ".korvel" / "Cover.png", solidPng(8, 8, kRed));
    findProjectCover(cover, orbit, stamp);
    EXPECT_EQ(cover.key, 2);
    EXPECT_EQ(firstPixel(cover.image), kRed);
}

TEST_F(CoverFilesTest, ChosenFilesAreCheckedInOrder) {
    const std::string png = solidPng(8, 8, kBlue);
    writeFile(root / "good.png", png);
    writeFile(root / "huge.png", korvel::testing::withTextChunk(png, 17 * 1024 * 1024));
    writeFile(root / "text.png", "hello there");
    // Seven bytes are one short of the PNG signature, so this file fails as not being a PNG at
    // all.
    writeFile(root / "short.png", png.substr(0, 7));
    // Forty bytes keep the 8-byte signature and the 25-byte header chunk, then stop 7 bytes into
    // the next chunk. The file passes as a PNG and fails only when it is decoded.
    writeFile(root / "broken.png", png.substr(0, 40));
    fs::create_symlink(root / "good.png", root / "link.png");
    fs::create_directories(root / "folder.png");
    // A good file is returned as its exact bytes, not as a decoded picture.
    EXPECT_EQ(chooseCoverFile(root / "good.png"), png);
    struct Case {
        const char* name;
        std::string message;
    };
    // The link is refused although its target is the good file, and the huge file gets a message
    // of its own because it is a PNG in every other respect.
    const Case cases[] = {
        {"missing.png", "Choose a PNG file"},   {"link.png", "Choose a PNG file"},
        {"folder.png", "Choose a PNG file"},    {"huge.png", "Cover exceeds 16 MiB"},
        {"text.png", "Choose a PNG file"},      {"short.png", "Choose a PNG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            chooseCoverFile(root / c.name);
            // Reached only when nothing was thrown, so a file that is wrongly accepted fails the
            // test.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    // A PNG that does not decode fails with the decoder's own message.
    try {
        chooseCoverFile(root / "broken.png");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
        // Only the start of the message is compared, as the rest belongs to the decoder.
        EXPECT_TRUE(std::string(error.what()).starts_with("Image decoding failed")) << error.what();
    }
}

TEST_F(CoverFilesTest, OnlyASingleOrdinaryWritableCoverMayBeReplaced) {
    const std::string png = solidPng(8, 8, kBlue);
    const std::string refused = "Cannot replace this Cover.png. Check the file in the file manager.";
    struct Case {
        const char* why;
        std::function<void(const fs::path& target)> make;
        // A returned hash and a thrown message are both put into one string, so a single
        // comparison covers success and refusal.
        std::string answer;  // the SHA-256, empty for none, or the refusal
    };
    // The absence of a cover is not a refusal: it gives an empty answer. An ordinary file gives
    // the hash of its contents, so a caller could notice a change made later.
    const Case cases[] = {
        {"no cover", [](const fs::path&) {}, ""},
        {"an ordinary cover", [&](const fs::path& target) { writeFile(target, png); }, korvel::sha256Hex(png)},
        {"a second hard link",
         [&](const fs::path& target) {
             writeFile(target, png);
             // The file itself is ordinary here; what makes it unfit is that a second name shares
             // its contents.
             fs::create_hard_link(target, target.parent_path() / "Other.png");
         },
         refused},
        {"a clear write bit",
         [&](const fs::path& target) {
             writeFile(target, png);
             fs::permissions(target, fs::perms::owner_write, fs::perm_options::remove);
         },
         refused},
        {"a link",
         [&](const fs::path& target) {
             writeFile(target.parent_path() / "real.png", png);
             fs::create_symlink(target.parent_path() / "real.png", target);
         },
         refused},
        {"a folder in its place", [](const fs::path& target) { fs::create_directories(target); }, refused},
        {"over 16 MiB",
         [&](const fs::path& target) { writeFile(target, korvel::testing::withTextChunk(png, 17 * 1024 * 1024)); },
         refused},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path target = root / ("case" + std::to_string(++n)) / "Cover.png";
        // The folder is made for every case, so "no cover" means an empty folder and not a missing
        // one.
        fs::create_directories(target.parent_path());
        c.make(target);
        std::string answer;
        try {
            answer = checkCoverReplaceable(target);
        } catch (const std::runtime_error& error) {
            answer = error.what();
        }
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(CoverFilesTest, ThePreviewFileIsNamedByTheProjectPathInTheStorageFolder) {
    const fs::path file = root / "Orbit" / "Game.korvelproj";
    // The name is the hash of the path's text, so the project file need not exist, and this test
    // never creates it.
    EXPECT_EQ(previewPath(file), storage / "Previews" / (korvel::sha256Hex(file.string()) + ".cover"));
    // A folder occupying the preview's place makes previewPath return an empty path, so a caller
    // has to be ready for one.
    fs::create_directories(storage / "Previews" / (korvel::sha256Hex(file.string()) + ".cover"));
    EXPECT_EQ(previewPath(file), fs::path());
}

}  // namespace
}  // namespace hub::testing

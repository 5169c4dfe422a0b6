/*
 * Drives the hub's settings storage against a temporary folder and compares three things after
 * each step: the exact text of hub.json, the document a Hub holds in memory, and the message of a
 * failure. A test changes the file either through update and setProjectView or behind the model's
 * back with writeText. The changes run as transactions: take the lock on hub.lock, read the file
 * again, apply the edit, write the result. Several tests put two models on one folder, or
 * interfere in the middle of an update, to show that the file wins over stale memory and that a
 * refused change leaves it alone.
 */
#include "core/hub.h"

#include <sys/stat.h>

#include <functional>

#include "core/hub_settings.h"
#include "tests/support/failure.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/lock_race.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

class HubTest : public korvel::testing::TempHome {
protected:
    // Names the storage folder without creating it, so a test can watch the first change bring it
    // into being.
    fs::path home() const { return root / "store"; }
};

TEST_F(HubTest, FreshStorageFolderIsCreatedByTheFirstChange) {
    // The empty last component gives the path a trailing separator; the next check shows that
    // programDir drops it.
    Hub model(root / "program" / "", home());
    EXPECT_EQ(model.programDir(), root / "program");
    EXPECT_EQ(model.versionsDirectory(), home() / "versions");
    EXPECT_EQ(model.settings().dump(), "{\"schema\":1}");
    EXPECT_FALSE(fs::exists(home()));

    // Constructing the model only fills the document in memory, so this call is the first that may
    // touch the disk.
    model.setProjectView({.grid = false, .sortByName = true});
    // The stored member is the reverse of the view's flag: grid = false becomes projectList =
    // true. Keys come out in sorted order, which is why the whole text can be compared.
    EXPECT_EQ(readText(home() / "hub.json"), "{\"projectList\":true,\"schema\":1,\"sortByName\":true}");
    EXPECT_TRUE(fs::is_regular_file(home() / "hub.lock"));
    // The lock file carries no data; what counts is holding a lock on it, so it stays at zero
    // bytes.
    EXPECT_EQ(fs::file_size(home() / "hub.lock"), 0u);
    EXPECT_FALSE(fs::exists(home() / "versions"));
    EXPECT_FALSE(model.projectView().grid);
    EXPECT_TRUE(model.projectView().sortByName);
}

TEST_F(HubTest, BadSettingsAreRefusedAndNothingChanges) {
    const std::string file = (home() / "hub.json").string();
    struct Case {
        std::string content;
        std::string message;
    };
    // The cases cover the schema, the syntax, the encoding and the size. A value of 1.0 is not an
    // integer to the reader, so it fails by type and not by version. In the trailing comma case
    // the comma is byte 11 and the brace found in place of a key is byte 12. The last text is
    // 8388608 bytes of padding plus 21 bytes around it; it is well-formed JSON, so its size alone
    // makes it unreadable.
    const Case cases[] = {
        {"{\"schema\":2}", "Unsupported Korvel Hub settings"},
        {"{\"history\":[]}", "Unsupported Korvel Hub settings"},
        {"[]", "Unsupported Korvel Hub settings"},
        {"{\"schema\":1.0}", "Expected integer"},
        {"{\"schema\":1,}", "Expected JSON string at byte 12"},
        {"{\"name\":\"\xC0\x80\",\"schema\":1}", "Expected UTF-8 JSON up to 16 MiB"},
        {"{\"schema\":1,\"pad\":\"" + std::string(8388608, 'x') + "\"}", "Cannot read " + file},
    };
    for (const Case& c : cases) {
        writeText(home() / "hub.json", c.content);
        // The snapshot spans root and not just the storage folder, so a stray lock, temporary or
        // rewritten file on either side would show up.
        const korvel::testing::FolderSnapshot before = korvel::testing::snapshotFolder(root);
        // The constructor and the free function must refuse with the same message, so both are run
        // on the same file.
        EXPECT_EQ(failureOf([&] { Hub(root, home()); }), c.message);
        EXPECT_EQ(failureOf([&] { readSettings(home()); }), c.message);
        EXPECT_EQ(korvel::testing::snapshotFolder(root), before);
    }
}

TEST_F(HubTest, TransactionOnABadFileLeavesItAsItIs) {
    Hub model(root, home());
    // This first change creates hub.json and hub.lock, so a later transaction that gets no further
    // than taking the lock adds no entry to the snapshot.
    model.setProjectView({});
    // One file parses but has another schema, one stops before its closing brace, and one is not
    // UTF-8.
    for (const std::string bad : {"{\"schema\":2}", "{\"schema\":1", "\xFF"}) {
        writeText(home() / "hub.json", bad);
        const korvel::testing::FolderSnapshot before = korvel::testing::snapshotFolder(root);
        EXPECT_NE(failureOf([&] { model.setProjectView({.grid = false, .sortByName = true}); }), kNoFailure);
        EXPECT_EQ(korvel::testing::snapshotFolder(root), before);
        // The view still answers from the last good document: neither the bad file nor the
        // requested change replaces it.
        EXPECT_TRUE(model.projectView().grid);
    }
}

TEST_F(HubTest, LinksAndWrongKindsInTheStorageFolderAreRefused) {
    struct Case {
        // Builds the bad state, and runs after the loop has emptied the storage folder.
        std::function<void()> arrange;
        std::string message;
    };
    const Case cases[] = {
        {[&] { fs::create_directories(home() / "hub.json"); },
         "Expected an ordinary local file: " + (home() / "hub.json").string()},
        {[&] {
             // The link leads to a perfectly good document, so the refusal has to come from
             // hub.json being a link, not from its content.
             writeText(root / "other.json", "{\"schema\":1}");
             fs::create_symlink(root / "other.json", home() / "hub.json");
         },
         "Expected an ordinary local file: " + (home() / "hub.json").string()},
        {[&] { writeText(home() / "versions", ""); },
         "Expected an ordinary local folder: " + (home() / "versions").string()},
        {[&] {
             // The target is a real folder for the same reason: only the link itself can be what
             // is refused.
             fs::create_directories(root / "engines");
             fs::create_symlink(root / "engines", home() / "versions");
         },
         "Expected an ordinary local folder: " + (home() / "versions").string()},
    };
    for (const Case& c : cases) {
        // remove_all deletes a link and not its target, so other.json, which lies outside the
        // storage folder, needs a removal of its own.
        fs::remove_all(home());
        fs::remove_all(root / "other.json");
        fs::create_directories(home());
        c.arrange();
        EXPECT_EQ(failureOf([&] { Hub(root, home()); }), c.message);
    }
}

TEST_F(HubTest, ChangesKeepUnknownMembersAndRereadTheFile) {
    writeText(home() / "hub.json", "{\"future\":{\"x\":[1,2]},\"schema\":1}");
    Hub first(root, home());
    // Both models load the file before either writes, so the second one knows nothing of the
    // channel set next.
    Hub second(root, home());
    first.update([](korvel::Json& settings) { settings.member("channel") = "preview"; });
    // The write keeps the first model's channel because the transaction starts from the file as it
    // is now. Starting from the memory of this model would silently drop that member.
    second.setProjectView({.grid = true, .sortByName = true});
    EXPECT_EQ(readText(home() / "hub.json"),
              "{\"channel\":\"preview\",\"future\":{\"x\":[1,2]},\"projectList\":false,\"schema\":1,"
              "\"sortByName\":true}");
    EXPECT_EQ(second.settings(), readSettings(home()));
    EXPECT_TRUE(first.projectView().grid);
    EXPECT_FALSE(first.projectView().sortByName);  // answered from the older document in memory
    // A model does not notice writes made through another one; it takes them in on reload or in
    // its own next transaction.
    first.reload();
    EXPECT_TRUE(first.projectView().sortByName);
}

TEST_F(HubTest, FailedChangeWritesNothingAndKeepsTheFreshDocument) {
    writeText(home() / "hub.json", "{\"schema\":1}");
    Hub model(root, home());
    // Replaces the file after the model has loaded it, so its memory is out of date when update
    // begins.
    writeText(home() / "hub.json", "{\"channel\":\"preview\",\"schema\":1}");
    EXPECT_EQ(failureOf([&] {
                  model.update([](korvel::Json& settings) {
                      // The edit is made before the throw, so it has to be discarded and not
                      // merely left undone.
                      settings.member("channel") = "stable";
                      throw std::runtime_error("refused");
                  });
              }),
              "refused");
    EXPECT_EQ(readText(home() / "hub.json"), "{\"channel\":\"preview\",\"schema\":1}");
    // The model ends up with the text read inside the transaction: "preview" from the file,
    // neither the missing channel of its old memory nor the "stable" of the failed edit.
    EXPECT_EQ(model.settings().getString("channel", ""), "preview");
}

TEST_F(HubTest, OversizedDocumentIsNotWritten) {
    writeText(home() / "hub.json", "{\"schema\":1}");
    Hub model(root, home());
    EXPECT_EQ(failureOf([&] {
                  // The padding alone is 8388608 bytes, and the rest of the document takes it past
                  // the size that can still be read back. The change is refused before the write,
                  // so the old file survives.
                  model.update([](korvel::Json& settings) { settings.member("pad") = std::string(8388608, 'x'); });
              }),
              "Hub catalog is full");
    EXPECT_EQ(readText(home() / "hub.json"), "{\"schema\":1}");
    EXPECT_EQ(model.settings().dump(), "{\"schema\":1}");
}

// The reader refuses such a file, so it is never written: the file stays readable as it was.
TEST_F(HubTest, TextThatIsNotUtf8IsNotWritten) {
    writeText(home() / "hub.json", "{\"schema\":1}");
    Hub model(root, home());
    // The values are a lone Latin-1 byte, an overlong form of the zero character and an encoded
    // surrogate. The last change puts the bad byte in a key, so names need the same check as
    // values.
    const std::function<void(korvel::Json&)> changes[] = {
        [](korvel::Json& settings) { settings.member("name") = std::string("caf\xe9"); },
        [](korvel::Json& settings) { settings.member("name") = std::string("\xc0\x80"); },
        [](korvel::Json& settings) { settings.member("name") = std::string("\xed\xa0\x80"); },
        [](korvel::Json& settings) { settings.member("caf\xe9") = true; },
    };
    // The same model takes each change in turn, so bad text that lingered in memory would show in
    // the dump.
    for (const auto& change : changes) {
        EXPECT_EQ(failureOf([&] { model.update(change); }), "Hub settings hold text that is not UTF-8");
        EXPECT_EQ(readText(home() / "hub.json"), "{\"schema\":1}");
        EXPECT_EQ(model.settings().dump(), "{\"schema\":1}");
    }
}

TEST_F(HubTest, UnchangedDocumentLeavesTheFileUntouched) {
    Hub model(root, home());
    model.setProjectView({.grid = false, .sortByName = false});
    struct stat before {};
    // An assertion, because a failed stat would leave the structure zeroed and make the later
    // comparison meaningless.
    ASSERT_EQ(::stat((home() / "hub.json").c_str(), &before), 0);
    // Two ways to change nothing: set the values already stored, and run an edit that does not
    // touch the document.
    model.setProjectView({.grid = false, .sortByName = false});
    model.update([](korvel::Json&) {});
    struct stat after {};
    ASSERT_EQ(::stat((home() / "hub.json").c_str(), &after), 0);
    // A file replaced by a rename gets a new inode, and one rewritten in place gets a new
    // modification time, so checking both rules out either kind of write.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(HubTest, ChangeUnderTheLockCannotStartAnotherTransaction) {
    Hub model(root, home());
    Hub other(root, home());
    // The inner call fails on the lock the outer update holds, although both run in the same
    // process and thread. It throws instead of waiting, which would never end here, and the
    // exception leaves the outer update unchanged.
    EXPECT_EQ(failureOf([&] { model.update([&](korvel::Json&) { other.setProjectView({}); }); }),
              "Cannot lock Hub settings in " + home().string());
}

// Someone removes hub.lock, or puts a new file in its place, while a transaction holds it: a
// newcomer may now lock the file the path names and write, so the old holder writes nothing.
TEST_F(HubTest, TransactionWhoseLockFileWentAwayWritesNothing) {
    using korvel::testing::LockFileChange;
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    const fs::path lockPath = home() / "hub.lock";
    const Case cases[] = {
        {"removed", [&] { korvel::testing::changeLockFile(lockPath, LockFileChange::Removed); }},
        {"replaced", [&] { korvel::testing::changeLockFile(lockPath, LockFileChange::Replaced); }},
        {"removed, then a newcomer writes",
         [&] {
             korvel::testing::changeLockFile(lockPath, LockFileChange::Removed);
             // This transaction succeeds while the outer one is still running: the path no longer
             // names the locked file, so the newcomer locks a fresh one.
             Hub(root, home()).setProjectView({.grid = true, .sortByName = true});
         }},
    };
    for (const Case& c : cases) {
        Hub model(root, home());
        // Puts sortByName back to false, since the newcomer of one case leaves true in the file.
        model.setProjectView({.grid = false, .sortByName = false});
        std::string whenGone;
        EXPECT_EQ(failureOf([&] {
                      model.update([&](korvel::Json& settings) {
                          c.apply();
                          // Read after the interference, so in the last case it holds the
                          // newcomer's text, which the old holder must not overwrite.
                          whenGone = readText(home() / "hub.json");
                          // A real change, so a skipped write of an unchanged document cannot
                          // explain why the file stays the same.
                          settings.member("sortByName") = true;
                      });
                  }),
                  "Cannot lock Hub settings in " + home().string())
            << c.change;
        EXPECT_EQ(readText(home() / "hub.json"), whenGone) << c.change;
        // The model keeps the document it read under the lock. Its own edit is dropped, and the
        // newcomer's true is not seen either.
        EXPECT_FALSE(model.projectView().sortByName) << c.change;
    }
}

// What writers killed between creating their temporary file and the rename left of hub.json goes
// with the next write; entries that only look alike, and other files' leftovers, stay.
TEST_F(HubTest, WriteRemovesOnlyLeftoverTemporariesOfTheSettingsFile) {
    enum class Kind { File, Folder, LinkToFile, DanglingLink, Fifo };
    struct Case {
        fs::path name;
        Kind kind;
        bool removed;
    };
    // A leftover is a regular file named hub.json, three plain decimal numbers and .tmp, directly
    // in the storage folder. 18446744073709551615, the largest unsigned 64-bit value, still
    // counts, but a number with one more digit does not. A single 0 is fine, while 0042 has
    // leading zeros and is left alone, as are signs, letters, and names with two or four numbers.
    const Case cases[] = {
        {"hub.json.4242.90233718.0.tmp", Kind::File, true},
        {"hub.json.7.0.18446744073709551615.tmp", Kind::File, true},
        {"hub.json.4243.90233718.0.tmp", Kind::LinkToFile, false},
        {"hub.json.4244.90233718.0.tmp", Kind::DanglingLink, false},
        {"hub.json.4245.90233718.0.tmp", Kind::Folder, false},
        {"hub.json.4246.90233718.0.tmp", Kind::Fifo, false},
        {"hub.json.5124.90233718.tmp", Kind::File, false},
        {"hub.json.1.2.3.4.tmp", Kind::File, false},
        {"hub.json.tmp", Kind::File, false},
        {"hub.json...tmp", Kind::File, false},
        {"hub.json.0042.1.2.tmp", Kind::File, false},
        {"hub.json.-1.2.3.tmp", Kind::File, false},
        {"hub.json.1a.2.3.tmp", Kind::File, false},
        {"hub.json.1.2.184467440737095516150.tmp", Kind::File, false},
        {"hub.json.1.2.3.tmp.bak", Kind::File, false},
        {"hub.json.1.2.3.TMP", Kind::File, false},
        {"xhub.json.1.2.3.tmp", Kind::File, false},
        {"hub.jsonx.1.2.3.tmp", Kind::File, false},
        {"hub.lock.1.2.3.tmp", Kind::File, false},
        {"KorvelVersion.txt.1.2.3.tmp", Kind::File, false},
        {"HubStorage.json.1.2.3.tmp", Kind::File, false},
        {fs::path("versions") / "hub.json.1.2.3.tmp", Kind::File, false},
    };
    writeText(root / "linked.txt", "kept");
    for (const Case& c : cases) {
        const fs::path path = home() / c.name;
        // One name lies inside versions, so the parent is created per case and not once for the
        // storage folder.
        fs::create_directories(path.parent_path());
        switch (c.kind) {
            case Kind::File: writeText(path, "left"); break;
            // The folder gets content, which is checked at the end to still be there.
            case Kind::Folder: fs::create_directories(path / "inside"); break;
            case Kind::LinkToFile: fs::create_symlink(root / "linked.txt", path); break;
            case Kind::DanglingLink: fs::create_symlink(root / "absent.txt", path); break;
            case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        }
    }
    Hub model(root, home());
    model.setProjectView({.grid = false, .sortByName = true});
    for (const Case& c : cases) {
        // symlink_status looks at the entry itself. Following the link would report the dangling
        // one as absent even though it was kept.
        EXPECT_EQ(!fs::exists(fs::symlink_status(home() / c.name)), c.removed) << c.name;
    }
    EXPECT_TRUE(fs::exists(home() / "hub.json.4245.90233718.0.tmp" / "inside"));
    EXPECT_EQ(readText(root / "linked.txt"), "kept");
    EXPECT_EQ(readText(home() / "hub.json"), "{\"projectList\":true,\"schema\":1,\"sortByName\":true}");
}

TEST_F(HubTest, EmptyFoldersAreRefused) {
    // An empty path is refused for either argument, before it could be taken as relative to the
    // working directory.
    EXPECT_EQ(failureOf([&] { Hub(fs::path(), home()); }), "Choose a directory or file");
    EXPECT_EQ(failureOf([&] { Hub(root, fs::path()); }), "Choose a directory or file");
}

}  // namespace
}  // namespace hub

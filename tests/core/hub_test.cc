#include "core/hub.h"

#include <sys/stat.h>

#include <functional>

#include "core/hub_settings.h"
#include "tests/support/failure.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

class HubTest : public korvel::testing::TempHome {
protected:
    fs::path home() const { return root / "store"; }
};

TEST_F(HubTest, FreshStorageFolderIsCreatedByTheFirstChange) {
    Hub model(root / "program" / "", home());
    EXPECT_EQ(model.programDir(), root / "program");
    EXPECT_EQ(model.versionsDirectory(), home() / "versions");
    EXPECT_EQ(model.settings().dump(), "{\"schema\":1}");
    EXPECT_FALSE(fs::exists(home()));

    model.setProjectView({.grid = false, .sortByName = true});
    EXPECT_EQ(readText(home() / "hub.json"), "{\"projectList\":true,\"schema\":1,\"sortByName\":true}");
    EXPECT_TRUE(fs::is_regular_file(home() / "hub.lock"));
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
        const korvel::testing::FolderSnapshot before = korvel::testing::snapshotFolder(root);
        EXPECT_EQ(failureOf([&] { Hub(root, home()); }), c.message);
        EXPECT_EQ(failureOf([&] { readSettings(home()); }), c.message);
        EXPECT_EQ(korvel::testing::snapshotFolder(root), before);
    }
}

TEST_F(HubTest, TransactionOnABadFileLeavesItAsItIs) {
    Hub model(root, home());
    model.setProjectView({});
    for (const std::string bad : {"{\"schema\":2}", "{\"schema\":1", "\xFF"}) {
        writeText(home() / "hub.json", bad);
        const korvel::testing::FolderSnapshot before = korvel::testing::snapshotFolder(root);
        EXPECT_NE(failureOf([&] { model.setProjectView({.grid = false, .sortByName = true}); }), kNoFailure);
        EXPECT_EQ(korvel::testing::snapshotFolder(root), before);
        EXPECT_TRUE(model.projectView().grid);
    }
}

TEST_F(HubTest, LinksAndWrongKindsInTheStorageFolderAreRefused) {
    struct Case {
        std::function<void()> arrange;
        std::string message;
    };
    const Case cases[] = {
        {[&] { fs::create_directories(home() / "hub.json"); },
         "Expected an ordinary local file: " + (home() / "hub.json").string()},
        {[&] {
             writeText(root / "other.json", "{\"schema\":1}");
             fs::create_symlink(root / "other.json", home() / "hub.json");
         },
         "Expected an ordinary local file: " + (home() / "hub.json").string()},
        {[&] { writeText(home() / "versions", ""); },
         "Expected an ordinary local folder: " + (home() / "versions").string()},
        {[&] {
             fs::create_directories(root / "engines");
             fs::create_symlink(root / "engines", home() / "versions");
         },
         "Expected an ordinary local folder: " + (home() / "versions").string()},
    };
    for (const Case& c : cases) {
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
    Hub second(root, home());
    first.update([](korvel::Json& settings) { settings.member("channel") = "preview"; });
    second.setProjectView({.grid = true, .sortByName = true});
    EXPECT_EQ(readText(home() / "hub.json"),
              "{\"channel\":\"preview\",\"future\":{\"x\":[1,2]},\"projectList\":false,\"schema\":1,"
              "\"sortByName\":true}");
    EXPECT_EQ(second.settings(), readSettings(home()));
    EXPECT_TRUE(first.projectView().grid);
    EXPECT_FALSE(first.projectView().sortByName);  // answered from the older document in memory
    first.reload();
    EXPECT_TRUE(first.projectView().sortByName);
}

TEST_F(HubTest, FailedChangeWritesNothingAndKeepsTheFreshDocument) {
    writeText(home() / "hub.json", "{\"schema\":1}");
    Hub model(root, home());
    writeText(home() / "hub.json", "{\"channel\":\"preview\",\"schema\":1}");
    EXPECT_EQ(failureOf([&] {
                  model.update([](korvel::Json& settings) {
                      settings.member("channel") = "stable";
                      throw std::runtime_error("refused");
                  });
              }),
              "refused");
    EXPECT_EQ(readText(home() / "hub.json"), "{\"channel\":\"preview\",\"schema\":1}");
    EXPECT_EQ(model.settings().getString("channel", ""), "preview");
}

TEST_F(HubTest, OversizedDocumentIsNotWritten) {
    writeText(home() / "hub.json", "{\"schema\":1}");
    Hub model(root, home());
    EXPECT_EQ(failureOf([&] {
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
    const std::function<void(korvel::Json&)> changes[] = {
        [](korvel::Json& settings) { settings.member("name") = std::string("caf\xe9"); },
        [](korvel::Json& settings) { settings.member("name") = std::string("\xc0\x80"); },
        [](korvel::Json& settings) { settings.member("name") = std::string("\xed\xa0\x80"); },
        [](korvel::Json& settings) { settings.member("caf\xe9") = true; },
    };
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
    ASSERT_EQ(::stat((home() / "hub.json").c_str(), &before), 0);
    model.setProjectView({.grid = false, .sortByName = false});
    model.update([](korvel::Json&) {});
    struct stat after {};
    ASSERT_EQ(::stat((home() / "hub.json").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(HubTest, ChangeUnderTheLockCannotStartAnotherTransaction) {
    Hub model(root, home());
    Hub other(root, home());
    EXPECT_EQ(failureOf([&] { model.update([&](korvel::Json&) { other.setProjectView({}); }); }),
              "Cannot lock Hub settings in " + home().string());
}

TEST_F(HubTest, EmptyFoldersAreRefused) {
    EXPECT_EQ(failureOf([&] { Hub(fs::path(), home()); }), "Choose a directory or file");
    EXPECT_EQ(failureOf([&] { Hub(root, fs::path()); }), "Choose a directory or file");
}

}  // namespace
}  // namespace hub

/*
 * Exercises the list of engine installations a Hub knows and the operations that choose, add and
 * drop entries. The list is put together from the program folder, the managed version folders and
 * the builds recorded under "installs" in hub.json, and the default is picked from it. Each hub()
 * call makes a new Hub, so the checks see what was stored and not what an object remembers.
 * Entries are compared as text, which covers version, channel, flags and order at once.
 */
#include <gtest/gtest.h>

#include "core/hub.h"
#include "core/missing_version.h"
#include "tests/support/engine_folder.h"
#include "tests/support/failure.h"
#include "tests/support/install_fixture.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;
using korvel::testing::makeReadyEngine;

// One listed entry as text: version, channel and flags.
std::string describe(const Runtime& runtime) {
    std::string text = runtime.version + " " + runtime.channel;
    // The order of these pairs is the order of the flags in the text, so expected strings must
    // follow it, as in "1.2.3 stable managed ready default".
    for (const auto& [flag, name] : {std::pair{runtime.bundled, " bundled"},
                                     {runtime.managed, " managed"},
                                     {runtime.ready, " ready"},
                                     {runtime.isDefault, " default"},
                                     {runtime.projectCover, " cover"}}) {
        if (flag) text += name;
    }
    return text;
}

class HubRuntimesTest : public korvel::testing::InstallTest {
protected:
    Hub hub() const { return Hub(root / "program", root); }

    std::vector<std::string> listed() const {
        std::vector<std::string> entries;
        for (const Runtime& runtime : hub().runtimes()) entries.push_back(describe(runtime));
        return entries;
    }

    // A ready build of the version in a folder of its own, registered by hand.
    fs::path located(const std::string& name, const std::string& version) {
        const fs::path folder = root / "builds" / name;
        makeReadyEngine(folder, Json{{"version", version}});
        hub().registerRuntime(folder);
        return folder;
    }

    // Stores the value as given, without the checks of setDefault() or registerRuntime(), so a
    // case can set up settings that those would refuse.
    void settle(const std::string& member, const Json& value) {
        hub().update([&](Json& settings) { settings.member(member) = value; });
    }

    // Gives empty text while there is no hub.json, so a comparison also works before the first
    // write.
    std::string settingsText() const { return fs::exists(root / "hub.json") ? readText(root / "hub.json") : ""; }
};

TEST_F(HubRuntimesTest, ReadsAnEngineFolderFromItsDescription) {
    const fs::path folder = root / "engine";
    // A byte order mark and the unknown member "x" are accepted, and a missing channel reads as
    // local. A wrong type for projectCover is an error, not false.
    struct Case {
        std::string description;
        std::string outcome;
    };
    const Case cases[] = {
        {R"({"version":"1.2.3"})", "1.2.3 local ready"},
        {"\xEF\xBB\xBF"
         R"({"version":"1.2.3","channel":"nightly","projectCover":true,"x":1})",
         "1.2.3 nightly ready cover"},
        {R"({"version":"1.2"})", "Invalid version in KorvelRuntime.json"},
        {R"({"channel":"stable"})", "Invalid version in KorvelRuntime.json"},
        {R"({"version":"1.2.3","projectCover":"yes"})", "Expected boolean"},
        {std::string(2049, ' '), "Cannot read " + (folder / "KorvelRuntime.json").string()},
    };
    makeReadyEngine(folder, Json());
    for (const Case& test : cases) {
        writeText(folder / "KorvelRuntime.json", test.description);
        std::string outcome;
        try {
            outcome = describe(readRuntime(folder));
        } catch (const std::exception& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, test.outcome) << test.description;
    }
    writeText(folder / "KorvelRuntime.json", R"({"version":"1.2.3"})");
    // A missing engine file only clears the ready flag; readRuntime() still returns the entry.
    // Refusing such a folder is left to registerRuntime() and setDefault().
    fs::remove(folder / "shaders" / "uiPS.spv");
    EXPECT_FALSE(readRuntime(folder).ready);
}

TEST_F(HubRuntimesTest, ListsTheProgramFolderTheManagedVersionsAndTheRegisteredBuilds) {
    EXPECT_TRUE(listed().empty());
    install("1.2.3");
    install("1.2.5");
    install("1.2.4");
    // The description now disagrees with the folder name. The entry is listed under the described
    // 1.2.6 but is not ready.
    writeText(target("1.2.5") / "KorvelRuntime.json", R"({"version":"1.2.6","channel":"stable"})");
    // Without a description the version still comes out as 1.2.4 and the channel as "managed",
    // which is why the expected text has that word twice: once as channel, once as flag.
    fs::remove(target("1.2.4") / "KorvelRuntime.json");
    // Both folders hold complete engines, but their names are not exact versions, so neither is
    // listed.
    makeReadyEngine(versions() / "1.2", Json{{"version", "1.2.0"}});
    makeReadyEngine(versions() / ".korvel-install-x", Json{{"version", "1.2.0"}});
    fs::copy(target("1.2.3"), versions() / "9.9.9", fs::copy_options::recursive);  // its record names 1.2.3
    makeReadyEngine(root / "program", Json{{"version", "1.0.0"}, {"channel", "stable"}});
    located("a", "2.0.0");
    // Keeps the record of build "a" and adds three by hand. The one that points at the managed
    // 1.2.3 gives no second entry. The missing folder and the relative path stay listed under
    // their recorded versions, but not as ready.
    settle("installs", Json::Array{hub().settings().at("installs").asArray()[0],
                                   Json{{"bin", target("1.2.3").string()}, {"version", "1.2.3"}},
                                   Json{{"bin", (root / "missing").string()}, {"version", "junk"}},
                                   Json{{"bin", "relative"}, {"version", "0.0.1"}}});
    // Entries run from newest to oldest, with the invalid version "junk" last. No default is
    // stored, and the program folder's 1.0.0 gets the flag although 2.0.0 is ready and newer: the
    // fallback does not go by this sorted order.
    EXPECT_EQ(listed(), (std::vector<std::string>{"2.0.0 local ready", "1.2.6 stable managed", "1.2.4 managed managed",
                                                  "1.2.3 stable managed ready", "1.0.0 stable bundled ready default",
                                                  "0.0.1 local", "junk local"}));
    settle("installs", 5);
    EXPECT_EQ(failureOf([&] { hub().runtimes(); }), "Expected array");
}

TEST_F(HubRuntimesTest, TheDefaultIsTheChosenReadyEntryElseTheFirstReadyOne) {
    install("1.2.3");
    const fs::path newer = located("newer", "3.0.0");
    const fs::path incomplete = located("incomplete", "4.0.0");
    // Broken only after it was registered, then stored as default directly. An incomplete choice
    // is passed over, and the managed 1.2.3 takes its place ahead of the newer registered 3.0.0.
    fs::remove(incomplete / "KorvelLsp");
    settle("default", incomplete.string());
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"4.0.0 local", "3.0.0 local ready", "1.2.3 stable managed ready default"}));
    EXPECT_EQ(failureOf([&] { hub().setDefault(incomplete); }), "Choose a registered and complete Korvel installation");
    // The trailing slash is dropped before the path is stored, so it equals the path of the
    // registered entry.
    hub().setDefault(newer.string() + "/");
    EXPECT_EQ(hub().settings().getString("default", ""), newer.string());
    EXPECT_EQ(hub().resolveRuntime("").bin, newer);
}

TEST_F(HubRuntimesTest, ResolvesTheDefaultAmongMatchesElseTheFirst) {
    // Two builds share version 1.2.3. The one registered first is used until the default names the
    // other; a default of another version would not decide between them.
    const fs::path first = located("first", "1.2.3");
    const fs::path second = located("second", "1.2.3");
    located("other", "1.2.4");
    EXPECT_EQ(hub().resolveRuntime("1.2.3").bin, first);
    settle("default", second.string());
    EXPECT_EQ(hub().resolveRuntime("1.2.3").bin, second);
    EXPECT_EQ(hub().resolveRuntime("").bin, second);
    EXPECT_EQ(hub().resolveRuntime("1.2.4").version, "1.2.4");
    EXPECT_EQ(failureOf([&] { hub().resolveRuntime("1.2"); }), "Expected an exact Korvel version");
}

TEST_F(HubRuntimesTest, MissingVersionSaysWhetherItCanBeInstalled) {
    // A missing version is installable only if it is known and the catalog is enabled. The second
    // case has a catalog but no version to ask for, so it is false.
    struct Case {
        std::string version;
        bool disabled;
        std::string message;
        bool installable;
    };
    const Case cases[] = {
        {"1.2.3", false, "Korvel 1.2.3 is required. Install it or locate a build in Installs.", true},
        {"", false, "No usable Korvel installation. Install it or locate a build in Installs.", false},
        {"1.2.3", true, "Korvel 1.2.3 is required. Enable the release catalog or locate a build in Installs.", false},
        {"", true, "No usable Korvel installation. Enable the release catalog or locate a build in Installs.", false},
    };
    for (const Case& test : cases) {
        // Every case sets the feed for itself, so none depends on the one before.
        test.disabled ? hub().setFeed("") : hub().resetFeed();
        try {
            hub().resolveRuntime(test.version);
            ADD_FAILURE() << "resolved " << test.version;
        } catch (const MissingVersion& error) {
            EXPECT_STREQ(error.what(), test.message.c_str());
            EXPECT_EQ(error.version, test.version);
            EXPECT_EQ(error.installable, test.installable);
            EXPECT_TRUE(error.projectName.empty());
            EXPECT_FALSE(error.draft.has_value());
        }
    }
}

TEST_F(HubRuntimesTest, RegistersAndForgetsHandLocatedBuilds) {
    const fs::path folder = root / "builds" / "a";
    EXPECT_EQ(failureOf([&] { hub().registerRuntime(folder); }),
              "Cannot read " + (folder / "KorvelRuntime.json").string());
    makeReadyEngine(folder, Json{{"version", "2.0.0"}});
    fs::remove(folder / "libslang-compiler.so");
    EXPECT_EQ(failureOf([&] { hub().registerRuntime(folder); }), "Incomplete Korvel installation");
    // Puts back the library removed above; registration succeeds only with the complete folder.
    makeReadyEngine(folder, Json{{"version", "2.0.0"}});
    hub().registerRuntime(folder.string() + "/");
    EXPECT_EQ(hub().settings().at("installs").dump(),
              Json(Json::Array{Json{{"bin", folder.string()}, {"version", "2.0.0"}}}).dump());
    // Registering the same folder again, this time without the slash, must find the existing
    // record and leave the file text unchanged.
    const std::string written = settingsText();
    hub().registerRuntime(folder);
    EXPECT_EQ(settingsText(), written);

    install("1.2.3");
    EXPECT_EQ(failureOf([&] { hub().forgetRuntime(target("1.2.3")); }),
              "Only a manually registered build can be forgotten");
    EXPECT_EQ(settingsText(), written);
    hub().setDefault(folder);
    // Forgetting the build that is the default also empties that setting. The fallback "x" tells a
    // stored empty string from a missing member.
    hub().forgetRuntime(folder);
    EXPECT_TRUE(hub().settings().at("installs").asArray().empty());
    EXPECT_EQ(hub().settings().getString("default", "x"), "");
}

TEST_F(HubRuntimesTest, InstallKeepsTheInstallationInForceAsTheDefault) {
    publish({enginePackage("1.0.0"), enginePackage("2.0.0")});
    hub().setFeed(catalog());
    hub().install("2.0.0", false, "");
    EXPECT_EQ(hub().settings().getString("default", ""), target("2.0.0").string());
    // With the setting emptied, 2.0.0 is still in force as the only ready version. Installing
    // 1.0.0 therefore writes 2.0.0 down as the default, so the new arrival can't take over.
    settle("default", "");
    hub().install("1.0.0", false, "");
    EXPECT_EQ(hub().settings().getString("default", ""), target("2.0.0").string());
    // With true the install goes through although 1.0.0 is already there; with false the same call
    // is refused because the version folder exists.
    hub().install("1.0.0", true, "");
    EXPECT_EQ(hub().resolveRuntime("").bin, target("2.0.0"));

    hub().remove("1.0.0");
    EXPECT_EQ(hub().settings().getString("default", ""), target("2.0.0").string());
    // Removing the default version leaves an empty default, not a path to a folder that is gone.
    hub().remove("2.0.0");
    EXPECT_EQ(hub().settings().getString("default", "x"), "");
    EXPECT_TRUE(listed().empty());

    hub().setFeed("");
    EXPECT_EQ(failureOf([&] { hub().install("1.0.0", false, ""); }),
              "Updates are disabled. Choose a catalog in Settings or run korvel feed --default");
}

TEST_F(HubRuntimesTest, AFailedInstallOrRemovalLeavesTheSettings) {
    publish({enginePackage("1.0.0")});
    hub().setFeed(catalog());
    install("1.0.0");
    // Has the editor running from the version folder, which is what makes the removal below fail
    // as in use.
    run(target("1.0.0"), korvel::names::Program::Editor);
    const std::string written = settingsText();
    EXPECT_EQ(failureOf([&] { hub().remove("1.0.0"); }), "Korvel 1.0.0 is in use.\nClose Korvel Editor.");
    EXPECT_EQ(failureOf([&] { hub().install("1.0.0", false, ""); }), "Version folder already exists");
    EXPECT_EQ(settingsText(), written);
}

}  // namespace
}  // namespace hub

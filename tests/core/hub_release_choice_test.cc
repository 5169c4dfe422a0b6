/*
 * Pins down how the release channel and catalog location in hub.json are read, checked and
 * changed. Cases either write hub.json by hand and read it through a Hub, or change it through a
 * Hub and look at what was stored. An official catalog address decides the channel by itself,
 * while another location leaves that to the channel setting. A missing feed means the official
 * catalog of the channel, and an empty one means updates are disabled.
 */
#include <string>

#include "core/hub.h"
#include "core/hub_settings.h"
#include "core/release_server.h"
#include "tests/support/failure.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_home.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;

const std::string kOfficialStableCatalog = "https://releases.korvel.dev/downloads/catalog.json";
const std::string kOfficialPreviewCatalog = "https://releases.korvel.dev/downloads/preview/catalog.json";
const std::string kDisabled = "Updates are disabled. Choose a catalog in Settings or run korvel feed --default";
const std::string kBadChannel = "Expected a stable or preview release channel";
const std::string kBadAddress = "Use a public HTTPS catalog address without credentials or URL parameters";

class ReleaseChannelTest : public korvel::testing::TempHome {
protected:
    fs::path home() const { return root / "store"; }
    Hub hub() const { return Hub(root / "program", home()); }
    // The members must end with a comma, since the schema follows directly; an empty string gives
    // a document with the schema alone. Writing the file by hand passes by the checks in channel()
    // and setFeed(), so a case can store a channel they would refuse.
    void writeSettings(const std::string& members) const {
        writeText(home() / "hub.json", "{" + members + "\"schema\":1}");
    }
};

TEST(OfficialCatalogs, TwoAddressesOnTheReleaseServer) {
    EXPECT_EQ(officialCatalog("stable"), kOfficialStableCatalog);
    EXPECT_EQ(officialCatalog("preview"), kOfficialPreviewCatalog);
    // Names match exactly, case included. An empty name is an error here, although catalogFor("")
    // accepts it as the channel from the settings.
    for (const char* name : {"Preview", "", "beta"}) EXPECT_EQ(failureOf([&] { officialCatalog(name); }), kBadChannel);
    EXPECT_EQ(officialChannel(kOfficialStableCatalog), "stable");
    EXPECT_EQ(officialChannel(kOfficialPreviewCatalog), "preview");
    // The address is compared as plain text: a trailing slash or an upper-case scheme is enough to
    // make it unofficial, which the empty result stands for.
    for (const std::string& other :
         {kOfficialStableCatalog + "/", std::string("HTTPS://releases.korvel.dev/downloads/catalog.json"),
          std::string("https://releases.korvel.dev/downloads/other.json")}) {
        EXPECT_EQ(officialChannel(other), "") << other;
    }
}

TEST_F(ReleaseChannelTest, SettingsGiveTheChannelAndCatalog) {
    // An unknown channel such as "Preview" falls back to stable. Where the stored channel is
    // stable but the feed is the official preview address, the address wins and the channel is
    // preview. With an empty feed the channel setting still holds. "https:/" lacks the second
    // slash, so it counts as a local path.
    struct Case {
        std::string members;
        std::string channel;
        std::string feed;
        std::string kind;
    };
    const Case cases[] = {
        {"", "stable", kOfficialStableCatalog, "official"},
        {"\"channel\":\"Preview\",", "stable", kOfficialStableCatalog, "official"},
        {"\"channel\":\"preview\",", "preview", kOfficialPreviewCatalog, "official"},
        {"\"channel\":\"stable\",\"feed\":\"" + kOfficialPreviewCatalog + "\",", "preview", kOfficialPreviewCatalog,
         "official"},
        {"\"channel\":\"preview\",\"feed\":\"\",", "preview", "", "disabled"},
        {"\"feed\":\"https://mirror.example.test/c.json\",", "stable", "https://mirror.example.test/c.json", "https"},
        {"\"feed\":\"https:/\",", "stable", "https:/", "local"},
        {"\"feed\":\"/srv/catalog.json\",", "stable", "/srv/catalog.json", "local"},
    };
    for (const Case& c : cases) {
        writeSettings(c.members);
        const Hub model = hub();
        EXPECT_EQ(model.effectiveChannel(), c.channel) << c.members;
        EXPECT_EQ(model.feed(), c.feed) << c.members;
        EXPECT_EQ(model.feedKind(), c.kind) << c.members;
        EXPECT_EQ(model.catalogEnabled(), !c.feed.empty()) << c.members;
    }
    // A feed of the wrong type is an error and not treated as missing. effectiveChannel() fails as
    // well, because it has to look at the feed before it can trust the channel setting.
    writeSettings("\"feed\":7,");
    EXPECT_EQ(failureOf([&] { hub().feed(); }), "Expected string");
    EXPECT_EQ(failureOf([&] { hub().catalogEnabled(); }), "Expected string");
    EXPECT_EQ(failureOf([&] { hub().effectiveChannel(); }), "Expected string");
}

TEST_F(ReleaseChannelTest, ChoosingAChannelMovesOnlyTheOfficialCatalog) {
    Hub model = hub();
    model.channel("preview");
    EXPECT_EQ(model.feed(), kOfficialPreviewCatalog);
    // Choosing an official address is stored as its channel, with no feed member. That replaces
    // the preview chosen above and lets a later channel change move the catalog again.
    model.setFeed(kOfficialStableCatalog);
    EXPECT_EQ(readText(home() / "hub.json"), "{\"channel\":\"stable\",\"schema\":1}");

    writeText(root / "catalog.json", "{}");
    // A catalog of the user's own stays in place when the channel changes; only the channel
    // setting follows.
    model.setFeed((root / "catalog.json").string());
    model.channel("preview");
    EXPECT_EQ(model.feed(), (root / "catalog.json").string());
    EXPECT_EQ(model.feedKind(), "local");
    EXPECT_EQ(model.effectiveChannel(), "preview");

    // The snapshot covers the whole root, so a refused channel may neither alter hub.json nor
    // leave another file behind.
    const korvel::testing::FolderSnapshot before = korvel::testing::snapshotFolder(root);
    EXPECT_EQ(failureOf([&] { model.channel("Stable"); }), kBadChannel);
    EXPECT_EQ(korvel::testing::snapshotFolder(root), before);
}

TEST_F(ReleaseChannelTest, CatalogLocationsAreCheckedBeforeTheyAreStored) {
    writeText(root / "catalog.json", "{}");
    fs::create_directories(root / "folder");
    struct Case {
        std::string location;
        std::string message;
    };
    const Case cases[] = {
        {"https://user@mirror.example.test/c.json", kBadAddress},
        {"https://mirror.example.test/c.json?x=1", kBadAddress},
        {"https://mirror.example.test/c.json#top", kBadAddress},
        {"https://mirror.example.test/a b.json", kBadAddress},
        {"https://mirror.example.test\\c.json", kBadAddress},
        {"https://mirror.example.test/c.json\n", kBadAddress},
        {"https://mirror.example.test/c.json\t", kBadAddress},
        {"https://mirror.example.test/" + std::string(2048, 'c'), kBadAddress},
        {"http://mirror.example.test/c.json", "Use HTTPS or a local catalog file"},
        {"HTTPS://mirror.example.test/c.json", "Use HTTPS or a local catalog file"},
        {"ftp://mirror.example.test/c.json", "Use HTTPS or a local catalog file"},
        {(root / "folder").string(), "Select a catalog file"},
        {(root / "missing.json").string(), "Select a catalog file"},
        {"\xFF.json", "Invalid UTF-8 path"},
    };
    Hub model = hub();
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { model.setFeed(c.location); }), c.message) << c.location;
    }
    // The storage folder itself was not created, so every refusal above came before the first
    // write.
    EXPECT_FALSE(fs::exists(home()));

    // The part before the repeated letters has 28 characters, so this address has 28 + 2020 =
    // 2048, the longest length shown to be accepted.
    const std::string longest = "https://mirror.example.test/" + std::string(2048 - 28, 'c');
    model.setFeed(longest);
    EXPECT_EQ(model.feed(), longest);
    EXPECT_EQ(model.feedKind(), "https");

    // A relative file is kept as its normalised absolute path.
    const fs::path workingFolder = fs::current_path();
    // The relative path is resolved against this folder: up to root, into folder, up again, then
    // catalog.json. The old working folder is restored before the checks, so the result can't
    // depend on where the process stands when the feed is read.
    fs::current_path(root / "folder");
    model.setFeed("./../folder/../catalog.json");
    fs::current_path(workingFolder);
    EXPECT_EQ(model.feed(), (root / "catalog.json").string());
    EXPECT_EQ(readSettings(home()).getString("feed", ""), (root / "catalog.json").string());
}

TEST_F(ReleaseChannelTest, CatalogFoldersAreResolvedAndLinkedFilesRefusedWhenChosen) {
    writeText(root / "cat" / "catalog.json", "{}");
    // Two kinds of link: one stands for a folder on the way to the catalog and is replaced by the
    // real folder, the other is the catalog file itself and is refused.
    fs::create_directory_symlink(root / "cat", root / "linked");
    fs::create_symlink(root / "cat" / "catalog.json", root / "cat" / "link.json");
    Hub model = hub();
    model.setFeed((root / "linked" / "catalog.json").string());
    EXPECT_EQ(model.feed(), (root / "cat" / "catalog.json").string());
    EXPECT_EQ(model.feedKind(), "local");

    // A linked catalog file is refused as reading it would refuse it, and nothing is written.
    const std::string linked = "Linked path: " + (root / "cat" / "link.json").string();
    // The second location goes through both links, yet the message names the file under "cat": the
    // folder is resolved before the file is checked.
    for (const fs::path& location : {root / "cat" / "link.json", root / "linked" / "link.json"}) {
        EXPECT_EQ(failureOf([&] { model.setFeed(location.string()); }), linked) << location;
    }
    EXPECT_EQ(readSettings(home()).getString("feed", ""), (root / "cat" / "catalog.json").string());
}

TEST_F(ReleaseChannelTest, DisablingAndResettingUpdates) {
    Hub model = hub();
    model.setFeed("");
    EXPECT_EQ(model.feedKind(), "disabled");
    EXPECT_EQ(failureOf([&] { model.catalogFor(""); }), kDisabled);
    // Naming a channel does not get round a disabled catalog.
    EXPECT_EQ(failureOf([&] { model.catalogFor("preview"); }), kDisabled);
    model.resetFeed();
    EXPECT_EQ(model.feedKind(), "official");
    EXPECT_EQ(model.feed(), kOfficialStableCatalog);
    // Resetting removes the feed member instead of storing the official address, so the catalog is
    // again derived from the channel.
    EXPECT_EQ(readText(home() / "hub.json"), "{\"schema\":1}");
}

TEST_F(ReleaseChannelTest, CatalogForAnOperation) {
    Hub model = hub();
    EXPECT_EQ(model.catalogFor(""), kOfficialStableCatalog);
    EXPECT_EQ(model.catalogFor("preview"), kOfficialPreviewCatalog);
    EXPECT_EQ(model.catalogFor("stable"), kOfficialStableCatalog);
    EXPECT_EQ(failureOf([&] { model.catalogFor("nightly"); }), kBadChannel);
    model.setFeed("https://mirror.example.test/c.json");
    // A mirror serves whichever channel is asked for, so its address comes back unchanged. The
    // channel name is still checked, as the next line shows.
    EXPECT_EQ(model.catalogFor("preview"), "https://mirror.example.test/c.json");
    EXPECT_EQ(failureOf([&] { model.catalogFor("nightly"); }), kBadChannel);
}

}  // namespace
}  // namespace hub

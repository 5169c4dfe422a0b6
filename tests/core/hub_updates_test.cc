/*
 * Checks which hub updates are offered, downloaded or refused, depending on the catalog in use.
 * The official catalog is written into the folder of a local HTTPS server to which the release
 * host is routed; another catalog is built on disk by the package_builder tool and chosen with
 * setFeed. Each call to hub() opens a new model on the same folders, so a chosen feed reaches the
 * next call only through the stored settings. An offer found by checkHubUpdate is then handed to
 * downloadHubUpdate, which judges it again by itself.
 */
#include <gtest/gtest.h>

#include "core/hub.h"
#include "core/hub_version.h"
#include "core/sha256.h"
#include "runtimes/hub_installer.h"
#include "tests/support/failure.h"
#include "tests/support/https_fixture.h"
#include "tests/support/package_fixture.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;

// The same message serves different reasons: a version that is not newer, another channel, or a
// catalog that may not supply the hub.
const std::string kUnavailable = "Hub update unavailable";

class HubUpdatesTest : public korvel::testing::HttpsTest {
protected:
    Hub hub() const { return Hub(root / "program", root / "store"); }

    // The official stable catalog, with a hub release of the version when one is given.
    void publishOfficial(const std::string& hubVersion) {
        startServer();
        routeReleaseHostToServer();
        writeText(server->root() / "downloads" / kHubInstallerName, installer);
        Json document{{"format", "korvel-releases-v1"}, {"releases", Json::Array{}}};
        // Without a version the catalog has no hub member at all, instead of an empty one.
        if (!hubVersion.empty()) document.member("hub") = hubRelease(hubVersion);
        writeText(server->root() / "downloads" / "catalog.json", document.dump());
    }

    // Size and hash are taken from the same string that is served as the installer, so the
    // download matches its catalog entry.
    Json hubRelease(const std::string& version) const {
        return Json{{"version", version},
                    {"bytes", static_cast<std::int64_t>(installer.size())},
                    {"sha256", korvel::sha256Hex(installer)}};
    }

    const std::string installer = "installer bytes";
};

TEST_F(HubUpdatesTest, OfficialCatalogOffersOnlyANewerHub) {
    // The versions below are chosen around this one: 0.4.7 is equal and so not an update, 0.5.0 is
    // newer. When the constant moves, the test stops here and they have to move with it.
    ASSERT_EQ(kHubVersion, "0.4.7");
    publishOfficial("0.4.7");
    EXPECT_FALSE(hub().checkHubUpdate(nullptr).has_value());
    publishOfficial("0.5.0");
    const std::optional<Release> update = hub().checkHubUpdate(nullptr);
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(*update,
              (Release{"0.5.0", "stable", static_cast<std::int64_t>(installer.size()), korvel::sha256Hex(installer)}));
    const fs::path staged = hub().downloadHubUpdate(*update, nullptr);
    EXPECT_EQ(staged, root / "store" / "updates" / "0.5.0" / kHubInstallerName);
    EXPECT_EQ(readText(staged), installer);

    // Both copies keep the size and hash of the real offer, so only the version or the channel can
    // cause the refusal. The first one equals the running version, which is already too old to
    // download.
    Release older = *update;
    older.version = "0.4.7";
    Release otherChannel = *update;
    otherChannel.version = "0.5.0-preview.1";
    otherChannel.channel = "preview";
    for (const Release& refused : {older, otherChannel}) {
        EXPECT_EQ(failureOf([&] { hub().downloadHubUpdate(refused, nullptr); }), kUnavailable) << refused.version;
    }
}

TEST_F(HubUpdatesTest, OtherCatalogsListReleasesButOfferNoHub) {
    const fs::path catalog = root / "cat" / "catalog.json";
    fs::create_directories(catalog.parent_path());
    {
        // The enclosing block destroys the stream, which flushes and closes the plan before the
        // tool reads it.
        std::ofstream plan(root / "plan.json");
        plan << Json{{"catalog", catalog.string()},
                     {"hub", hubRelease("0.9.0")},
                     {"packages", Json::Array{Json{{"version", "1.4.0"}}, Json{{"version", "1.10.0"}}}}}
                    .dump();
    }
    ASSERT_EQ(korvel::runCaptured({korvel::testing::toolPath("package_builder"), root, {(root / "plan.json").string()}},
                                  korvel::CaptureStream::Output, 1 << 20, {}, 60000)
                  .exitCode,
              0);
    hub().setFeed(catalog.string());
    std::vector<std::string> versions;
    for (const Release& release : hub().releases(nullptr)) versions.push_back(release.version);
    // Newest first, comparing the parts as numbers: 10 is above 4, while as text "1.4.0" would
    // come before "1.10.0" in descending order.
    EXPECT_EQ(versions, (std::vector<std::string>{"1.10.0", "1.4.0"}));
    EXPECT_FALSE(hub().checkHubUpdate(nullptr).has_value());
    // The same version, size and hash as in the plan, and newer than 0.4.7, so the refusal comes
    // from the catalog not being the official one.
    const Release offered{"0.9.0", "stable", static_cast<std::int64_t>(installer.size()), korvel::sha256Hex(installer)};
    EXPECT_EQ(failureOf([&] { hub().downloadHubUpdate(offered, nullptr); }), kUnavailable);

    hub().setFeed("");
    // With updates turned off, listing releases is an error the user has to see, while the update
    // check just finds nothing.
    EXPECT_EQ(failureOf([&] { hub().releases(nullptr); }),
              "Updates are disabled. Choose a catalog in Settings or run korvel feed --default");
    EXPECT_FALSE(hub().checkHubUpdate(nullptr).has_value());
}

}  // namespace
}  // namespace hub

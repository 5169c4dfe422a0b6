// The release list and the hub update check: their states, results dropped after a change of
// channel or catalog, requests on browsing, the restart after an update and the update source.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <sstream>

#include "core/hub_version.h"
#include "tests/gui/engines_fixture.h"
#include "tests/support/failure.h"
#include "tests/support/https_server.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

class ReleasesTest : public EnginesTest {};

TEST_F(ReleasesTest, TheListGoesFromNoneYetToItsReleasesAnEmptyListOrAnError) {
    EXPECT_FALSE(view->releasesRequested);
    EXPECT_FALSE(view->releasesTask.valid());
    const std::filesystem::path missing = writeCatalog("missing", {package("1.2.0")});
    const std::filesystem::path malformed = writeCatalog("malformed", {package("1.2.0")});
    struct Case {
        const char* name;
        std::filesystem::path catalog;
        std::vector<std::string> listed;
        const char* channelRelease;  // null: none
        bool failed;
    };
    const Case cases[] = {
        {"stable and preview", writeCatalog("both", {package("1.2.0"), package("1.5.0-preview.1"), package("1.4.0")}),
         {"1.5.0-preview.1", "1.4.0", "1.2.0"}, "1.4.0", false},
        {"empty", writeCatalog("empty", {}), {}, nullptr, false},
        {"the other channel only", writeCatalog("preview", {package("1.5.0-preview.1")}), {"1.5.0-preview.1"}, nullptr,
         false},
        {"missing", missing, {}, nullptr, true},
        {"malformed", malformed, {}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectCatalog(c.catalog);
        EXPECT_FALSE(view->releasesRequested);  // a new catalog starts with none
        if (c.catalog == missing) std::filesystem::remove(missing);
        if (c.catalog == malformed) writeText(malformed, "{\"format\": ");
        view->browseReleases(false);
        EXPECT_TRUE(view->catalogOpen);
        EXPECT_EQ(view->page, 1);
        EXPECT_TRUE(view->releasesTask.valid());  // loading
        settleReleases();
        EXPECT_FALSE(view->releasesTask.valid());
        EXPECT_TRUE(view->releasesRequested);
        EXPECT_EQ(versions(view->releases), c.listed);
        EXPECT_EQ(!view->releasesError.empty(), c.failed) << view->releasesError;
        EXPECT_EQ(view->channelRelease() ? view->channelRelease()->version : "", c.channelRelease ? c.channelRelease : "");
        // A failed list is no status message.
        EXPECT_TRUE(view->status.empty());
        view->setPage(0);
    }
}

TEST_F(ReleasesTest, BrowsingRequestsAgainAfterAFailureAndOnlyWhenForcedAfterASuccess) {
    const std::filesystem::path catalog = writeCatalog("cat", {package("1.2.0")});
    selectCatalog(catalog);
    const std::string good = readText(catalog);
    writeText(catalog, "{");
    view->browseReleases(false);
    settleReleases();
    ASSERT_FALSE(view->releasesError.empty());
    writeText(catalog, good);
    view->browseReleases(false);
    settleReleases();
    EXPECT_TRUE(view->releasesError.empty());
    EXPECT_EQ(versions(view->releases), std::vector<std::string>{"1.2.0"});
    writeCatalog("cat", {package("1.2.0"), package("1.3.0")});
    view->browseReleases(false);
    EXPECT_FALSE(view->releasesTask.valid());
    view->browseReleases(true);
    settleReleases();
    EXPECT_EQ(versions(view->releases), (std::vector<std::string>{"1.3.0", "1.2.0"}));

    hub->setFeed("");
    view->reload();
    EXPECT_FALSE(view->catalogOpen);
    view->browseReleases(true);
    EXPECT_EQ(view->status, "Updates are disabled. Select a catalog in Settings.");
    EXPECT_TRUE(view->statusError);
    EXPECT_FALSE(view->catalogOpen);
    EXPECT_FALSE(view->releasesTask.valid());
}

TEST_F(ReleasesTest, TheListIsRequestedInTheBackgroundOnlyOnlineAndWithoutADefaultEngine) {
    const std::filesystem::path catalog = writeCatalog("cat", {package("1.2.0")});
    selectCatalog(catalog);
    EXPECT_FALSE(view->releasesTask.valid());  // offline
    view->backgroundChecks = true;
    view->startDownloads();
    EXPECT_TRUE(view->releasesTask.valid());
    settleReleases();
    installEngines({"1.2.0"});
    view->releasesRequested = false;
    view->startDownloads();
    EXPECT_FALSE(view->releasesTask.valid());  // a default engine: nothing to offer
    view->browseReleases(false);
    EXPECT_TRUE(view->releasesTask.valid());
    settleReleases();
}

TEST_F(ReleasesTest, NoHubUpdateCheckOffTheOfficialCatalogForAPortableHubOrOffline) {
    struct Case {
        const char* name;
        std::string feed;  // empty: the official catalog
        bool online;
        bool canUpdate;
    };
    const std::string local = writeCatalog("cat", {package("1.2.0")}).string();
    const Case cases[] = {
        {"local catalog", local, true, true},
        {"https catalog", "https://127.0.0.1:9/catalog.json", true, true},
        {"portable", "", true, false},
        {"offline", "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.feed.empty()) {
            hub->resetFeed();
        } else {
            hub->setFeed(c.feed);
        }
        view->installs.clear();
        view->defaultVersion = "1.0.0";  // keeps the release list out of the way
        view->backgroundChecks = c.online;
        view->canSelfUpdate = c.canUpdate;
        view->newerHub = Release{"9.0.0", "stable", 1, ""};
        view->checkedHome = storage;
        view->startDownloads();
        EXPECT_FALSE(view->updateCheckTask.valid());
        EXPECT_FALSE(view->newerHub.has_value());
        EXPECT_TRUE(view->checkedHome.empty());
    }
}

TEST_F(ReleasesTest, AFinishedUpdateStartsTheNewHubOnTheSettingsPageAndEndsThisOne) {
    const std::filesystem::path folder = root / "new root";
    const std::filesystem::path program = folder / "KorvelHub";
    writeText(program, "#!/bin/sh\necho \"$$ $(pwd) $*\" > started.tmp && mv started.tmp started\n");
    ::chmod(program.c_str(), 0755);
    std::promise<std::filesystem::path> done;
    done.set_value(program);
    view->updateTask = done.get_future();
    view->busyLabel = "Installing update";
    view->pollReleases();
    EXPECT_TRUE(view->quit);
    EXPECT_TRUE(view->busyLabel.empty());
    ASSERT_TRUE(until([&] { return std::filesystem::exists(folder / "started"); }));
    std::istringstream line(readText(folder / "started"));
    pid_t pid = 0;
    std::string rest;
    line >> pid;
    std::getline(line, rest);
    EXPECT_EQ(rest, " " + folder.string() + " --page settings");
    // The started hub is nobody's child here: once it ends it leaves no zombie of ours.
    const std::filesystem::path stat = "/proc/" + std::to_string(pid) + "/stat";
    ASSERT_TRUE(until([&] {
        const std::string text = readText(stat);
        return text.empty() || text.find(") Z ") != std::string::npos;
    }));
    const std::string text = readText(stat);
    if (!text.empty()) {
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        EXPECT_NE(parent, ::getpid());
    }
}

TEST_F(ReleasesTest, AFailedOrAbandonedUpdateKeepsThisHubAndSaysUpdateFailed) {
    std::promise<std::filesystem::path> abandoned;
    abandoned.set_value({});
    view->updateTask = abandoned.get_future();
    view->newerHub = Release{"9.0.0", "stable", 1, ""};
    view->pollReleases();
    EXPECT_FALSE(view->quit);
    EXPECT_TRUE(view->newerHub.has_value());
    EXPECT_TRUE(view->updateError.empty());

    std::promise<std::filesystem::path> failed;
    failed.set_exception(std::make_exception_ptr(std::runtime_error("Hub update unavailable")));
    view->updateTask = failed.get_future();
    view->canSelfUpdate = true;
    view->pollReleases();
    EXPECT_FALSE(view->quit);
    EXPECT_FALSE(view->newerHub.has_value());
    EXPECT_EQ(view->updateError, "Update failed");
    EXPECT_EQ(view->status, "Hub update unavailable");
    EXPECT_FALSE(view->canSelfUpdate);  // this build cannot replace itself
}

// The update is in place even when its hub cannot start: nothing is offered again, and the
// start failure is all that is said.
TEST_F(ReleasesTest, AnInstalledUpdateThatCannotStartIsNotOfferedAgain) {
    const std::filesystem::path folder = root / "new root";
    std::filesystem::create_directories(folder);
    std::promise<std::filesystem::path> done;
    done.set_value(folder / "KorvelHub");
    view->updateTask = done.get_future();
    view->newerHub = Release{"9.0.0", "stable", 1, std::string(64, 'a'), "c2lnbmF0dXJl"};
    view->canSelfUpdate = true;
    view->busyLabel = "Installing update";
    view->update();
    EXPECT_FALSE(view->quit);
    EXPECT_TRUE(view->busyLabel.empty());
    EXPECT_EQ(view->status, "Cannot launch KorvelHub (system error 2)");
    EXPECT_TRUE(view->updateError.empty());
    EXPECT_FALSE(view->newerHub.has_value());
    EXPECT_FALSE(view->canSelfUpdate);  // this build is no installed hub
    view->updateHub();
    EXPECT_FALSE(view->updateTask.valid());
}

TEST_F(ReleasesTest, AnUpdateCheckResultIsTakenUnlessStaleAndItsFailureSaysCheckFailed) {
    std::promise<std::optional<Release>> newer;
    newer.set_value(Release{"9.0.0", "stable", 1, ""});
    view->updateCheckTask = newer.get_future();
    view->updateCheckStale.store(false);
    view->pollReleases();
    ASSERT_TRUE(view->newerHub.has_value());
    EXPECT_EQ(view->newerHub->version, "9.0.0");

    std::promise<std::optional<Release>> failed;
    failed.set_exception(std::make_exception_ptr(std::runtime_error("Catalog unavailable.")));
    view->updateCheckTask = failed.get_future();
    view->setPage(2);
    view->pollReleases();
    EXPECT_EQ(view->updateError, "Check failed");
    EXPECT_EQ(view->status, "Catalog unavailable.");

    view->updateError.clear();
    std::promise<std::optional<Release>> late;
    late.set_value(Release{"9.1.0", "stable", 1, ""});
    view->updateCheckTask = late.get_future();
    view->updateCheckStale.store(true);
    view->pollReleases();
    EXPECT_FALSE(view->newerHub.has_value() && view->newerHub->version == "9.1.0");
}

TEST_F(ReleasesTest, TheUpdateSourceMustStillBeTheOfficialCatalogChannelAndFolderOfTheRelease) {
    const Release stable{"9.0.0", "stable", 1, ""};
    const std::string official = hub->feed();
    ASSERT_EQ(hub->feedKind(), "official");
    EXPECT_EQ(failureOf([&] { checkUpdateSource(*hub, official, stable); }), kNoFailure);
    struct Case {
        const char* name;
        std::function<void(Hub&)> change;
        Release release;
    };
    const std::string local = writeCatalog("cat", {package("1.2.0")}).string();
    const Case cases[] = {
        {"another channel", [](Hub& other) { other.channel("preview"); }, stable},
        {"a local catalog", [&](Hub& other) { other.setFeed(local); }, stable},
        {"the release of another channel", [](Hub&) {}, Release{"9.0.0", "preview", 1, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hub other(hub->programDir(), storage);
        other.resetFeed();
        other.channel("stable");
        c.change(other);
        Hub copy = *hub;
        EXPECT_EQ(failureOf([&] { checkUpdateSource(copy, official, c.release); }),
                  "Update source changed. Check for updates again.");
    }
    Hub(hub->programDir(), storage).channel("stable");
    ::setenv("KORVEL_HUB_HOME", (root / "elsewhere").c_str(), 1);
    Hub copy = *hub;
    EXPECT_EQ(failureOf([&] { checkUpdateSource(copy, official, stable); }),
              "Update source changed. Check for updates again.");
}

// Against a catalog served over loopback HTTPS whose reads can be held.
class ServedReleasesTest : public EnginesTest {
protected:
    void SetUp() override {
        EnginesTest::SetUp();
        certificates = korvel::testing::makeCertificates(root / "tls");
        ::setenv("SSL_CERT_FILE", certificates.ca.c_str(), 1);
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
    }
    void TearDown() override {
        view.reset();
        server.reset();
        ::unsetenv("SSL_CERT_FILE");
        EnginesTest::TearDown();
    }

    void serve(const korvel::testing::ServerRules& rules) {
        server.emplace(root / "server", certificates, rules);
    }
    // Publishes the catalog's text as the file the server sends.
    void publish(const std::string& target, Json::Array packages) {
        writeText(server->root() / target, readText(writeCatalog("served", std::move(packages))));
    }
    std::size_t requestsFor(const std::string& target) const {
        std::size_t count = 0;
        for (const Json& request : server->requests()) count += request.getString("target", "") == target;
        return count;
    }

    korvel::testing::TestCertificates certificates;
    std::optional<korvel::testing::HttpsServer> server;
};

TEST_F(ServedReleasesTest, AListReadWhileTheChannelChangesIsDroppedAndTheNewChannelsListLoaded) {
    serve({{"/catalog.json", "pause-ms=300"}});
    publish("catalog.json", {package("1.2.0")});
    hub->setFeed(server->url("/catalog.json"));
    view->reload();
    view->backgroundChecks = true;
    view->browseReleases(false);
    ASSERT_TRUE(until([&] { return requestsFor("/catalog.json") == 1; }));
    EXPECT_TRUE(view->releasesTask.valid());  // loading
    // What the server sends from now on; the read in flight still carries the old list.
    publish("catalog.json", {package("1.4.0")});
    applyChannel(*view, "preview");
    EXPECT_TRUE(view->releasesStale.load());
    EXPECT_EQ(view->releasesChannel, "preview");
    ASSERT_TRUE(until([&] { return view->releasesRequested && !view->releasesTask.valid(); }));
    EXPECT_EQ(versions(view->releases), std::vector<std::string>{"1.4.0"});
    EXPECT_TRUE(view->releasesError.empty());
    EXPECT_EQ(requestsFor("/catalog.json"), 2u);
}

TEST_F(ServedReleasesTest, AHeldReadIsCancelledWhenTheCatalogChangesAndTheNewCatalogListed) {
    serve({{"/catalog.json", "silent=1"}});
    publish("catalog.json", {package("1.2.0")});
    hub->setFeed(server->url("/catalog.json"));
    view->reload();
    view->browseReleases(false);
    ASSERT_TRUE(until([&] { return requestsFor("/catalog.json") == 1; }));
    selectCatalog(writeCatalog("local", {package("1.3.0")}));
    // Offline: the catalog view itself asks for the new list once the held one is dropped.
    ASSERT_TRUE(until([&] { return view->releasesRequested && !view->releasesTask.valid(); }));
    EXPECT_EQ(versions(view->releases), std::vector<std::string>{"1.3.0"});
    EXPECT_TRUE(view->releasesError.empty());
}

}  // namespace
}  // namespace hub::testing

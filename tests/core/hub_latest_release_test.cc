/*
 * Checks which release a Hub offers on a channel, given a published catalog and the builds
 * recorded in its settings. publishReleases() sets up the catalog, located() adds a build, and
 * latest() turns the answer into text, with "none" for no offer. Each hub() call makes a new Hub
 * over the same root, so one step reaches the next through what is stored there.
 */
#include <gtest/gtest.h>

#include "core/hub.h"
#include "tests/support/engine_folder.h"
#include "tests/support/failure.h"
#include "tests/support/install_fixture.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::makeReadyEngine;

class HubLatestReleaseTest : public korvel::testing::InstallTest {
protected:
    Hub hub() const { return Hub(root / "program", root); }

    // A build of the version and channel registered by hand; an unready one then loses its editor.
    void located(const std::string& version, const std::string& channel, bool ready = true) {
        const fs::path folder = root / "builds" / (version + "-" + channel);
        makeReadyEngine(folder, Json{{"version", version}, {"channel", channel}});
        hub().registerRuntime(folder);
        // Removed only after registration, because registerRuntime() refuses an incomplete folder.
        if (!ready) fs::remove(folder / std::string(korvel::names::fileName(korvel::names::Program::Editor)));
    }

    std::string latest(const std::string& channel) const {
        const std::optional<Release> release = hub().latestRelease(channel);
        return release ? release->version + " " + release->channel : "none";
    }

    void publishReleases() {
        // An entry without a channel counts as stable, so 1.4.0 is the newest stable release and
        // the beta shows up under preview alone.
        publish({Json{{"version", "1.3.0"}}, Json{{"version", "1.4.0"}},
                 Json{{"version", "1.5.0-beta.1"}, {"channel", "preview"}}});
        hub().setFeed(catalog());
    }
};

TEST_F(HubLatestReleaseTest, OffersTheNewestReleaseOfTheChannel) {
    publishReleases();
    EXPECT_EQ(latest(""), "1.4.0 stable");
    EXPECT_EQ(latest("stable"), "1.4.0 stable");
    EXPECT_EQ(latest("preview"), "1.5.0-beta.1 preview");
}

TEST_F(HubLatestReleaseTest, SkipsWhatAReadyInstallationAlreadyGives) {
    // An installed stable 2.0.0 is newer than the whole catalog, so nothing is offered. A local
    // 1.4.0 hides just that version, which leaves 1.3.0.
    struct Case {
        std::string version;
        std::string channel;
        bool ready;
        std::string latest;
    };
    // A build of another channel hides only its own version.
    const Case cases[] = {
        {"1.4.0", "stable", true, "none"},          {"1.3.0", "stable", true, "1.4.0 stable"},
        {"1.4.0", "stable", false, "1.4.0 stable"}, {"2.0.0", "stable", true, "none"},
        {"2.0.0", "preview", true, "1.4.0 stable"}, {"1.4.0", "local", true, "1.3.0 stable"},
    };
    publishReleases();
    for (const Case& test : cases) {
        // Both the folders and their records go, or the build of the previous case would still
        // hide releases; the feed setting stays.
        fs::remove_all(root / "builds");
        hub().update([](Json& settings) { settings.asObject().erase("installs"); });
        located(test.version, test.channel, test.ready);
        EXPECT_EQ(latest("stable"), test.latest) << test.version << " " << test.channel << " " << test.ready;
    }
}

TEST_F(HubLatestReleaseTest, RefusesADisabledCatalogAndAnUnknownChannel) {
    publishReleases();
    EXPECT_EQ(failureOf([&] { latest("nightly"); }), "Expected a stable or preview release channel");
    hub().setFeed("");
    EXPECT_EQ(failureOf([&] { latest(""); }),
              "Updates are disabled. Choose a catalog in Settings or run korvel feed --default");
}

}  // namespace
}  // namespace hub

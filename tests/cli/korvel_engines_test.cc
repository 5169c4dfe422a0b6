// The built korvel on engine versions and their source: the channel, the catalog in force, the
// catalog's releases, and installing, repairing and removing a version from a local catalog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub.h"
#include "core/release_server.h"
#include "tests/cli/command_fixture.h"
#include "tests/support/package_fixture.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;
// Runs korvel's commands one after another and compares their exact output. The channel and the
// feed outlive a run, so a command sees what earlier ones set and the order of calls matters. The
// tests of listing and feeds point korvel at a document from catalogOf, while the install test has
// buildPackages make a catalog with packages behind it.
class KorvelEngines : public KorvelCommandTest {
protected:
    // A catalog document listing the releases, written by hand: only listing reads it.
    fs::path catalogOf(const std::vector<std::pair<std::string, std::int64_t>>& releases) const {
        Json::Array entries;
        for (const auto& [version, bytes] : releases) {
            // The hyphen decides the channel: "2.0.0-preview.3" has one and becomes preview,
            // "2.0.0" has none and becomes stable.
            entries.push_back(Json{{"version", version},
                                   {"channel", version.find('-') == std::string::npos ? "stable" : "preview"},
                                   {"sha256", std::string(64, 'a')},
                                   {"bytes", bytes}});
        }
        const fs::path catalog = root / "listed" / "catalog.json";
        writeText(catalog, Json{{"format", "korvel-releases-v1"}, {"releases", std::move(entries)}}.dump());
        return catalog;
    }
};

// The unit is chosen before rounding: 1048575 bytes are one short of 1 MiB, so they stay in KiB
// and round up to 1024, while 1048576 give 1.0 MiB. The catalog holds the versions out of order,
// and 2.0.0 must still come before its own preview.
TEST_F(KorvelEngines, ReleasesAreListedNewestFirstWithTheirSizes) {
    const fs::path catalog = catalogOf({{"1.9.0", 1048576}, {"2.0.0", 1073741824}, {"2.0.0-preview.3", 1048575}});
    expectOutput({"feed", catalog.string()}, catalog.string() + "\n");
    expectOutput({"releases"},
                 "2.0.0 | stable | 1.0 GiB\n2.0.0-preview.3 | preview | 1024 KiB\n1.9.0 | stable | 1.0 MiB\n");
    expectOutput({"releases", "--json"}, R"([{"bytes":1073741824,"channel":"stable","version":"2.0.0"},)"
                                         R"({"bytes":1048575,"channel":"preview","version":"2.0.0-preview.3"},)"
                                         R"({"bytes":1048576,"channel":"stable","version":"1.9.0"}])"
                                         "\n");
    // The feed is not set again, so korvel has to read the changed file anew. An empty catalog
    // prints nothing, not even a line break.
    writeText(catalog, Json{{"format", "korvel-releases-v1"}, {"releases", Json::Array{}}}.dump());
    expectOutput({"releases"}, "");
}

TEST_F(KorvelEngines, TheChannelAndTheCatalogArePrintedAfterEachChange) {
    expectOutput({"channel"}, "stable\n");
    expectOutput({"feed"}, hub::officialCatalog("stable") + "\n");
    expectOutput({"channel", "preview"}, "preview\n");
    expectOutput({"channel"}, "preview\n");
    expectOutput({"feed"}, hub::officialCatalog("preview") + "\n");
    expectOutput({"feed", "--off"}, "\n");
    expectOutput({"feed"}, "\n");
    // The channel is still preview here, so the default is that channel's catalog and not the
    // stable one.
    expectOutput({"feed", "--default"}, hub::officialCatalog("preview") + "\n");
    // An official address given by hand also moves the channel: it was preview and is stable
    // afterwards.
    expectOutput({"feed", hub::officialCatalog("stable")}, hub::officialCatalog("stable") + "\n");
    expectOutput({"channel"}, "stable\n");
    const fs::path catalog = catalogOf({});
    // The path is printed without its "." step.
    expectOutput({"feed", (root / "listed" / "." / "catalog.json").string()}, catalog.string() + "\n");
    expectOutput({"feed", "https://mirror.example.test/catalog.json"}, "https://mirror.example.test/catalog.json\n");
}

TEST_F(KorvelEngines, AVersionIsInstalledRepairedAndRemovedFromTheCatalog) {
    const fs::path catalog = root / "cat" / "catalog.json";
    buildPackages(catalog, {Json{{"version", "1.4.0"}}, Json{{"version", "1.5.0"}}});
    expectOutput({"feed", catalog.string()}, catalog.string() + "\n");
    expectOutput({"install", "1.4.0"}, "");
    const fs::path installed = storage / "versions" / "1.4.0";
    expectOutput({"installs", "list"}, "* 1.4.0 | stable | " + installed.string() + "\n");
    const fs::path someFile = installed / "KorvelEditor";
    // One missing file is enough to list the version as unavailable, and repair must bring that
    // file back.
    fs::remove_all(someFile);
    EXPECT_NE(run({"installs", "list"}).output.find(" (unavailable)"), std::string::npos);
    expectOutput({"repair", "1.4.0"}, "");
    EXPECT_TRUE(fs::exists(someFile));
    expectOutput({"uninstall", "1.4.0"}, "");
    EXPECT_FALSE(fs::exists(installed));
    expectOutput({"installs", "list"}, "");
}

}  // namespace
}  // namespace korvel::testing

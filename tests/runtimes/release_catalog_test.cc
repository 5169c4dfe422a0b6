/*
 * Checks how release catalogs are read, for engine releases as well as for the Hub's own release,
 * and how versions map to channels and official catalog addresses. Most catalog tests write a JSON
 * document to a temporary file and pass its path as the location; the official ones publish the
 * document on a local HTTPS server. The helpers build valid documents, so a case usually spoils a
 * single value and the failure text shows which rule caught it. Addresses matter too: a catalog at
 * an official address has to meet channel rules that a local file does not.
 */
#include "runtimes/release_catalog.h"

#include <gtest/gtest.h>

#include "core/release_server.h"
#include "runtimes/release_channel.h"
#include "tests/support/failure.h"
#include "tests/support/https_fixture.h"

namespace hub {
namespace {

using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

// A digest of the accepted form: 64 lower-case hexadecimal characters. Upper-case or shorter ones
// are refused below.
const std::string kDigest(64, 'a');

// The defaults make a valid entry, so a case states only the values it is about.
Json entry(const std::string& version, const std::string& channel = "stable", std::int64_t bytes = 100,
           const std::string& sha256 = kDigest) {
    return Json{{"version", version}, {"channel", channel}, {"bytes", bytes}, {"sha256", sha256}};
}

Json catalogOf(Json::Array releases) {
    return Json{{"format", "korvel-releases-v1"}, {"releases", std::move(releases)}};
}

class ReleaseCatalogTest : public korvel::testing::TempHome {
protected:
    // Both writers reuse one file name, so a returned path must be read before the next call
    // replaces its content.
    std::string write(const Json& document) { return writeRaw(document.dump()); }
    std::string writeRaw(const std::string& text) {
        const std::string path = (root / "catalog.json").string();
        writeText(path, text);
        return path;
    }
};

TEST_F(ReleaseCatalogTest, ReadsEntriesInDocumentOrderAndSortsNewestFirst) {
    // The channel name Nightly_2 shows that capitals, digits and underscores are accepted in a
    // catalog that is not official.
    Json document = catalogOf({entry("1.9.0"), entry("2.0.0-preview.3", "preview"), entry("2.0.0", "stable", 5),
                               entry("1.10.0", "Nightly_2")});
    // Unknown members are ignored both at the top level and inside an entry.
    document.member("extra") = "ignored";
    document.at("releases").asArray()[0].member("notes") = "ignored";
    const std::string location = write(document);
    std::vector<std::string> order;
    for (const Release& release : parseReleaseCatalog(location, nullptr)) order.push_back(release.version);
    EXPECT_EQ(order, (std::vector<std::string>{"1.9.0", "2.0.0-preview.3", "2.0.0", "1.10.0"}));
    const std::vector<Release> newest = readReleases(location, nullptr);
    ASSERT_EQ(newest.size(), 4u);
    // Versions are ordered by number and not by text, so 1.10.0 comes before 1.9.0, and a finished
    // 2.0.0 comes before its own preview 2.0.0-preview.3.
    EXPECT_EQ(newest[0], (Release{"2.0.0", "stable", 5, kDigest}));
    EXPECT_EQ(newest[1].version, "2.0.0-preview.3");
    EXPECT_EQ(newest[2], (Release{"1.10.0", "Nightly_2", 100, kDigest}));
    EXPECT_EQ(newest[3].version, "1.9.0");
    // An empty list of releases is valid and gives an empty result.
    EXPECT_TRUE(readReleases(write(catalogOf({})), nullptr).empty());
}

TEST_F(ReleaseCatalogTest, EngineReleaseFailures) {
    const std::string bad = "Invalid or duplicate release in the runtime catalog";
    struct Case {
        std::string text;
        std::string message;
    };
    // The size limits are inclusive: 5 and 17179869184 bytes (16 GiB) pass, while 4 and
    // 17179869185 fail. A channel has 1 to 32 characters without spaces. Two versions that differ
    // only in letter case cannot stand in one catalog. The entry with a text as its size has no
    // digest either, yet it fails on the size, so a missing digest does not end the reading at
    // that point.
    const Case cases[] = {
        {catalogOf({entry("1.0.0", "stable", 5)}).dump(), kNoFailure},
        {catalogOf({entry("1.0.0", "stable", 4)}).dump(), bad},
        {catalogOf({entry("1.0.0", "stable", 17179869184)}).dump(), kNoFailure},
        {catalogOf({entry("1.0.0", "stable", 17179869185)}).dump(), bad},
        {catalogOf({entry("1.0.0-RC.1"), entry("1.0.0-rc.1")}).dump(), bad},
        {catalogOf({entry("1.0.0", "stable", 100, std::string(64, 'A'))}).dump(), bad},
        {catalogOf({entry("1.0.0", "stable", 100, std::string(63, 'a'))}).dump(), bad},
        {catalogOf({entry("1.0")}).dump(), bad},
        {catalogOf({entry("1.0.0", "")}).dump(), bad},
        {catalogOf({entry("1.0.0", std::string(33, 'c'))}).dump(), bad},
        {catalogOf({entry("1.0.0", std::string(32, 'c'))}).dump(), kNoFailure},
        {catalogOf({entry("1.0.0", "night ly")}).dump(), bad},
        {R"({"format":"korvel-releases-v2","releases":[]})", "Unsupported runtime catalog"},
        {R"({"releases":[]})", "Unsupported runtime catalog"},
        {R"([1])", "Unsupported runtime catalog"},
        {R"({"format":"korvel-releases-v1"})", "Missing JSON property 'releases'"},
        {R"({"format":"korvel-releases-v1","releases":{}})", "Expected array"},
        {R"({"format":"korvel-releases-v1","releases":[1]})", "Expected object"},
        {R"({"format":"korvel-releases-v1","releases":[{"version":"1.0.0","sha256":")" + kDigest + R"("}]})",
         "Missing JSON property 'bytes'"},
        {R"({"format":"korvel-releases-v1","releases":[{"version":"1.0.0","bytes":"5"}]})", "Expected integer"},
        // In an engine entry the digest is read before the size.
        {R"({"format":"korvel-releases-v1","releases":[{"version":"1.0.0","sha256":7}]})", "Expected string"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { parseReleaseCatalog(writeRaw(c.text), nullptr); }), c.message) << c.text;
    }
    // The padding brings the text to 1048588 bytes, 12 more than 1 MiB. The text is otherwise
    // well-formed JSON with a wrong format, so this message shows that the size is checked first.
    EXPECT_EQ(
        failureOf([&] { parseReleaseCatalog(writeRaw("{\"format\":" + std::string(1048576, ' ') + "1}"), nullptr); }),
        "Oversized runtime metadata");
}

TEST_F(ReleaseCatalogTest, HubRelease) {
    const std::string invalid = "Invalid Hub release metadata";
    auto withHub = [](Json hub) {
        Json document = catalogOf({});
        document.member("hub") = std::move(hub);
        return document;
    };
    const Json good{{"version", "0.5.0"}, {"bytes", 1000}, {"sha256", kDigest}};
    // The entry names no channel, so the result carries the one the caller asked for.
    EXPECT_EQ(parseHubRelease(write(withHub(good)), nullptr, "stable"), (Release{"0.5.0", "stable", 1000, kDigest}));
    // A catalog without a Hub entry is not an error; the result is just empty.
    EXPECT_FALSE(parseHubRelease(write(catalogOf({})), nullptr, "stable").has_value());

    // The engine releases are not read for the hub release.
    Json badEngines = withHub(good);
    // A number here would fail with "Expected array" if the engine releases were read.
    badEngines.member("releases") = 7;
    EXPECT_TRUE(parseHubRelease(write(badEngines), nullptr, "stable").has_value());

    struct Case {
        Json hub;
        std::string channel;
        std::string message;
    };
    // Works on a copy, so the valid entry stays the starting point of each case.
    auto changed = [&good](const char* key, Json value) {
        Json hub = good;
        hub.member(key) = std::move(value);
        return hub;
    };
    // The size limit is 268435456 bytes (256 MiB) inclusive, and zero is refused. The version has
    // to belong to the requested channel: 0.5.0-preview.2 passes for preview and fails for stable.
    // Its length counts too, since the long preview version has 15 + 36 = 51 characters. An empty
    // channel is refused even though entry and caller agree on it.
    const Case cases[] = {
        {changed("channel", "preview"), "stable", "Unexpected Hub release channel"},
        {changed("version", "0.5.0-preview.2"), "preview", kNoFailure},
        {changed("version", "0.5.0-preview.2"), "stable", invalid},
        {changed("version", "0.5.0-rc.1"), "stable", invalid},
        {changed("bytes", 300 * 1048576), "stable", invalid},
        {changed("bytes", 268435456), "stable", kNoFailure},
        {changed("bytes", 0), "stable", invalid},
        {changed("sha256", std::string(64, 'F')), "stable", invalid},
        {changed("version", "70000.0.0"), "stable", invalid},
        {changed("version", "1.0.0-preview.1" + std::string(36, '0')), "preview", invalid},
        {changed("channel", ""), "", invalid},
        {changed("bytes", "big"), "stable", "Expected integer"},
        // The size is read before the digest.
        {Json{{"version", "0.5.0"}, {"sha256", 7}}, "stable", "Missing JSON property 'bytes'"},
        {changed("sha256", 7), "stable", "Expected string"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { parseHubRelease(write(withHub(c.hub)), nullptr, c.channel); }), c.message)
            << c.hub.dump();
    }
    // The format is judged before the Hub entry, whose missing members would otherwise give
    // another message.
    EXPECT_EQ(failureOf([&] { parseHubRelease(writeRaw(R"({"format":"x","hub":{}})"), nullptr, "stable"); }),
              "Unsupported release catalog");
}

TEST(ReleaseChannel, OfVersion) {
    struct Case {
        const char* version;
        const char* channel;
    };
    // Each of the three version numbers goes up to 65535. A preview needs the lower-case word and
    // a single number from 1 without leading zeros. Other suffixes, and versions that are not well
    // formed, give an empty channel and not a failure.
    const Case cases[] = {
        {"1.4.2", "stable"},
        {"65535.65535.65535", "stable"},
        {"70000.0.0", ""},
        {"1.65536.0", ""},
        {"1.2.3-preview.10", "preview"},
        {"1.5.0-preview.3", "preview"},
        {"1.2.3-preview.1.2", ""},
        {"1.5.0-preview.0", ""},
        {"1.5.0-preview.01", ""},
        {"1.5.0-rc.1", ""},
        {"1.5.0-preview", ""},
        {"1.5.0-Preview.1", ""},
        {"1.5", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(channelOfVersion(c.version), c.channel) << c.version;
}

TEST(ReleaseChannel, ReleaseVersionsAreShortAndHaveAChannel) {
    const std::string fiftyOne = "1.0.0-preview.1" + std::string(36, '1');
    ASSERT_EQ(fiftyOne.size(), 51u);
    // Length plays no part in finding the channel, so 51 characters still give preview; only
    // isReleaseVersion refuses them. Cutting off the last digit leaves a valid version of 50.
    EXPECT_EQ(channelOfVersion(fiftyOne), "preview");
    EXPECT_FALSE(isReleaseVersion(fiftyOne));
    EXPECT_TRUE(isReleaseVersion(fiftyOne.substr(0, 50)));
    EXPECT_FALSE(isReleaseVersion("1.0.0-rc.1"));
}

TEST(ReleaseChannel, CatalogForVersion) {
    const std::string stable = officialCatalog("stable");
    const std::string preview = officialCatalog("preview");
    EXPECT_EQ(stable, "https://" + std::string(kReleaseHost) + "/downloads/catalog.json");
    EXPECT_EQ(preview, "https://" + std::string(kReleaseHost) + "/downloads/preview/catalog.json");
    // An official address is exchanged for the one that fits the version. A version without a
    // channel leaves it as it is, and so does an address that is not exactly an official one, be
    // it another host or just an added slash.
    EXPECT_EQ(catalogForVersion(preview, "1.4.2"), stable);
    EXPECT_EQ(catalogForVersion(stable, "1.5.0-preview.3"), preview);
    EXPECT_EQ(catalogForVersion(stable, "1.5.0-rc.1"), stable);
    EXPECT_EQ(catalogForVersion("https://example.com/c.json", "1.5.0-preview.3"), "https://example.com/c.json");
    EXPECT_EQ(catalogForVersion(stable + "/", "1.4.2"), stable + "/");
}

class OfficialCatalogTest : public korvel::testing::HttpsTest {};

TEST_F(OfficialCatalogTest, EveryReleaseMustBelongToTheOfficialChannel) {
    startServer();
    // Lets the official HTTPS addresses reach the test server, so the parser runs with the very
    // locations whose stricter rules are tested.
    routeReleaseHostToServer();
    const auto publish = [this](const std::string& path, const Json& document) {
        writeText(server->root() / path, document.dump());
    };
    // One preview entry is enough to refuse the whole stable catalog, although 1.4.0 beside it
    // fits.
    publish("downloads/catalog.json", catalogOf({entry("1.4.0"), entry("1.5.0-preview.3", "preview")}));
    publish("downloads/preview/catalog.json", catalogOf({entry("1.5.0-preview.3", "preview")}));
    EXPECT_EQ(failureOf([&] { parseReleaseCatalog(officialCatalog("stable"), nullptr); }),
              "Engine release does not match the official channel");
    EXPECT_EQ(parseReleaseCatalog(officialCatalog("preview"), nullptr).size(), 1u);

    // The channel name must match exactly, so a capital letter makes it a different channel.
    publish("downloads/catalog.json", catalogOf({entry("1.4.0", "Stable")}));
    EXPECT_EQ(failureOf([&] { parseReleaseCatalog(officialCatalog("stable"), nullptr); }),
              "Engine release does not match the official channel");

    Json withHub = catalogOf({});
    // Version, entry and caller all agree on preview here. The refusal comes from the address,
    // which belongs to the stable channel.
    withHub.member("hub") =
        Json{{"version", "0.5.0-preview.1"}, {"channel", "preview"}, {"bytes", 9}, {"sha256", kDigest}};
    publish("downloads/catalog.json", withHub);
    EXPECT_EQ(failureOf([&] { parseHubRelease(officialCatalog("stable"), nullptr, "preview"); }),
              "Invalid Hub release metadata");

    // The client first asks for a tunnel to the release host and then sends the catalog request
    // through it, which proves that the official address was used.
    const std::vector<Json> requests = server->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].getString("method", ""), "CONNECT");
    EXPECT_EQ(requests[0].getString("target", ""), std::string(kReleaseHost) + ":443");
    EXPECT_EQ(requests[1].getString("target", ""), "/downloads/catalog.json");
}

}  // namespace
}  // namespace hub

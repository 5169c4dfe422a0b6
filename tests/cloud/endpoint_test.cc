/*
 * Checks how a server address is parsed, stored and looked up. Two plain tests feed text straight
 * to the parser. The others use a fixture with a temporary home, where an address goes through
 * setServer to a file on disk and comes back through serverUrl. The variable KORVEL_CLOUD_URL
 * takes precedence over that file, so the fixture clears it around each test. Failures are
 * compared by their whole message, which shows which check refused the input and not merely that
 * one did.
 */
#include "cloud/endpoint.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/failure.h"
#include "tests/support/temp_home.h"

using korvel::cloud::Endpoint;
using korvel::cloud::parseServerUrl;
using korvel::testing::failureOf;

namespace {

// The parser's own message. It also surfaces unchanged when setServer is given a bad address or
// when the stored file holds one.
const std::string kGrammar = "Use an HTTPS server address without a path or credentials";
const std::string kHttpOnlyLoopback = "Korvel Cloud allows HTTP only on 127.0.0.1 or localhost";

// Clears the override on both sides of a test: a value from the developer's shell would hide the
// setting file, and one left by a test would reach the next.
class CloudSetting : public korvel::testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        ::unsetenv("KORVEL_CLOUD_URL");
    }
    void TearDown() override {
        ::unsetenv("KORVEL_CLOUD_URL");
        TempHome::TearDown();
    }
    std::filesystem::path settingFile() const { return root / "data/Korvel/CloudOrigin.txt"; }
};

}  // namespace

TEST(CloudOrigin, NormalisesServerAddresses) {
    struct Case {
        std::string text;
        std::string origin;
        std::uint16_t port;
        bool https;
        bool loopback;
    };
    const Case cases[] = {
        {"HTTPS://LOCALHOST:443/", "https://localhost", 443, true, true},
        {"http://localhost:8080", "http://localhost:8080", 8080, false, true},
        {"http://127.0.0.1:80", "http://127.0.0.1", 80, false, true},
        {"https://127.0.0.2", "https://127.0.0.2", 443, true, false},
        {"https://cloud.example.com:65535", "https://cloud.example.com:65535", 65535, true, false},
        {"https://a:00443", "https://a", 443, true, false},
        {"https://" + std::string(63, 'a') + ".io", "https://" + std::string(63, 'a') + ".io", 443, true, false},
    };
    for (const Case& c : cases) {
        Endpoint ep = parseServerUrl(c.text);
        EXPECT_EQ(ep.origin, c.origin) << c.text;
        EXPECT_EQ(ep.port, c.port) << c.text;
        EXPECT_EQ(ep.https, c.https) << c.text;
        EXPECT_EQ(ep.loopback, c.loopback) << c.text;
    }
    EXPECT_EQ(parseServerUrl("HTTPS://Cloud.Example.COM").host, "cloud.example.com");
}

TEST(CloudOrigin, RefusesAddressesOutsideTheGrammar) {
    // Several entries sit one step past an accepted case: port 65536 after 65535, a label of 64
    // characters after 63, and two closing slashes after one. "+1" and "80a" make sure the port is
    // digits throughout, which a lenient number parser would not insist on.
    const std::string cases[] = {
        "https://host/path",
        "https://user@host",
        "https://host?q",
        "https://host#f",
        "https://[::1]",
        "https://host//",
        "https://host:0",
        "https://host:65536",
        "https://host:",
        "https://host:+1",
        "https://host:80a",
        "https://" + std::string(64, 'a') + ".io",
        "https://-a.io",
        "https://a-.io",
        "https://a..io",
        "https://a.io.",
        "https://" + std::string(254, 'a'),
        "https://",
        "ftp://host",
        "https:/host",
        "",
        "https://a_b.io",
        "https://h\xC3\xA4.io",
        "https://a b",
    };
    for (const std::string& text : cases) EXPECT_EQ(failureOf([&] { parseServerUrl(text); }), kGrammar) << text;
    // These are well formed, so they pass the grammar and fail on the rule for plain HTTP.
    // localhost.io shows that the host is compared whole, not by its beginning.
    for (const char* text : {"http://cloud.example.com", "http://127.0.0.2", "http://localhost.io"}) {
        EXPECT_EQ(failureOf([&] { parseServerUrl(text); }), kHttpOnlyLoopback) << text;
    }
}

TEST_F(CloudSetting, DefaultServerWhenNoSettingExists) {
    EXPECT_EQ(korvel::cloud::serverUrl(), KORVEL_CLOUD_DEFAULT_ORIGIN_FOR_TESTS);
    EXPECT_FALSE(std::filesystem::exists(root / "data/Korvel"));
    // Resetting with nothing stored succeeds and must not create the settings folder as a side
    // effect.
    EXPECT_NO_THROW(korvel::cloud::setServer(""));
    EXPECT_FALSE(std::filesystem::exists(root / "data/Korvel"));
}

TEST_F(CloudSetting, StoresTheNormalisedOriginAndResetsIt) {
    korvel::cloud::setServer("HTTPS://Cloud.Example.com:443/");
    EXPECT_EQ(readText(settingFile()), "https://cloud.example.com");
    EXPECT_EQ(korvel::cloud::serverUrl(), "https://cloud.example.com");
    // The argument is the origin the caller expects. It is compared with the configured server, so
    // an operation begun against one server cannot carry on against another.
    EXPECT_EQ(korvel::cloud::endpoint("https://cloud.example.com").host, "cloud.example.com");
    EXPECT_EQ(failureOf([] { korvel::cloud::endpoint("https://other.example.com"); }),
              "Korvel Cloud server changed. Retry the operation.");
    // A refused address must leave the stored one as it was, so the check has to come before any
    // write.
    EXPECT_EQ(failureOf([] { korvel::cloud::setServer("https://a/b"); }), kGrammar);
    EXPECT_EQ(readText(settingFile()), "https://cloud.example.com");
    korvel::cloud::setServer("");
    EXPECT_FALSE(std::filesystem::exists(settingFile()));
    // The folder stays after a reset but is empty, so no temporary file is left from the save
    // either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "data/Korvel"), {}), 0);
}

TEST_F(CloudSetting, RefusesBadSettingFiles) {
    const std::string invalid = "Invalid Korvel Cloud server setting";
    // The stored text must be the bare address: even a final newline is refused.
    writeText(settingFile(), "https://cloud.example.com\n");
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), kGrammar);
    // An empty file is an error and does not mean the default server; a missing file does.
    writeText(settingFile(), "");
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), invalid);
    writeText(settingFile(), "https://" + std::string(505, 'a'));
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), invalid);
    writeText(settingFile(), "https://" + std::string(504, 'a'));
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), kGrammar);  // 512 bytes are read

    // The target holds a valid address, so the refusals below can come only from the kind of file
    // found at the setting's path.
    writeText(root / "target.txt", "https://cloud.example.com");
    std::filesystem::remove(settingFile());
    std::filesystem::create_symlink(root / "target.txt", settingFile());
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), invalid);
    std::filesystem::remove(settingFile());
    std::filesystem::create_hard_link(root / "target.txt", settingFile());
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), invalid);
    std::filesystem::remove(settingFile());
    std::filesystem::create_directory(settingFile());
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), invalid);
    std::filesystem::remove(settingFile());
    // Opening a FIFO for reading normally blocks until a writer appears, so a careless open here
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(settingFile().c_str(), 0600), 0);
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), invalid);
}

TEST_F(CloudSetting, ASettingThatCannotBeReplacedIsReportedInItsOwnWords) {
    // Turns the setting's own path into a folder with a file in it, which a saved file cannot
    // replace.
    writeText(settingFile() / "inside", "x");
    EXPECT_EQ(failureOf([] { korvel::cloud::setServer("https://a.io"); }), "Cannot save the Korvel Cloud server");
    // The one entry is that folder: the failed save leaves no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "data/Korvel"), {}), 1);
    EXPECT_EQ(readText(settingFile() / "inside"), "x");
}

TEST_F(CloudSetting, RefusesASettingsFolderThatIsNotAPlainFolder) {
    const std::string message = "Invalid Korvel settings directory";
    std::filesystem::create_directories(root / "elsewhere");
    std::filesystem::create_directory_symlink(root / "elsewhere", root / "data/Korvel");
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), message);
    EXPECT_EQ(failureOf([] { korvel::cloud::setServer("https://a.io"); }), message);
    // Removes the link itself, not the folder it points to, so that a plain file can take its
    // place.
    std::filesystem::remove(root / "data/Korvel");
    writeText(root / "data/Korvel", "x");
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), message);
}

TEST_F(CloudSetting, ALinkedDataFolderIsFollowedAndOnlyItself) {
    std::filesystem::create_directory_symlink(root / "data", root / "linked-data");
    ::setenv("XDG_DATA_HOME", (root / "linked-data").c_str(), 1);
    korvel::cloud::setServer("https://cloud.example.com");
    // settingFile() goes through the real data folder, so finding the text here proves that the
    // write followed the link.
    EXPECT_EQ(readText(settingFile()), "https://cloud.example.com");
    EXPECT_EQ(korvel::cloud::serverUrl(), "https://cloud.example.com");
    // The same folder and setting stay reachable through the new link, so being a link is the sole
    // reason for the refusal.
    std::filesystem::rename(root / "data/Korvel", root / "Korvel");
    std::filesystem::create_directory_symlink(root / "Korvel", root / "data/Korvel");
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), "Invalid Korvel settings directory");
}

TEST_F(CloudSetting, EnvironmentOverridesTheSetting) {
    // Reading this file would fail, so the successful lookup below shows that the override wins
    // over it.
    writeText(settingFile(), "corrupt setting");
    ::setenv("KORVEL_CLOUD_URL", "https://env.example.com/", 1);
    EXPECT_TRUE(korvel::cloud::serverOverridden());
    EXPECT_EQ(korvel::cloud::serverUrl(), "https://env.example.com");
    // Reset and replacement are both refused while the override is set, since neither would take
    // effect.
    for (const char* url : {"", "https://a.io"}) {
        EXPECT_EQ(failureOf([&] { korvel::cloud::setServer(url); }),
                  "Unset KORVEL_CLOUD_URL before changing the server");
    }
    EXPECT_EQ(readText(settingFile()), "corrupt setting");

    ::setenv("KORVEL_CLOUD_URL", "https://a b", 1);
    EXPECT_EQ(failureOf([] { korvel::cloud::serverUrl(); }), "Invalid Korvel Cloud environment setting");
    ::setenv("KORVEL_CLOUD_URL", std::string(4095, 'a').c_str(), 1);
    // readEnv limits the length but does not apply the address grammar: 4,095 letters come back
    // whole, and one more is refused.
    EXPECT_EQ(korvel::cloud::readEnv("KORVEL_CLOUD_URL").size(), 4095u);
    ::setenv("KORVEL_CLOUD_URL", std::string(4096, 'a').c_str(), 1);
    EXPECT_EQ(failureOf([] { korvel::cloud::readEnv("KORVEL_CLOUD_URL"); }),
              "Oversized Korvel Cloud environment setting");
    std::string accented;
    for (int i = 0; i < 2100; ++i) accented += "\xC3\xA9";  // 2,100 characters in 4,200 bytes
    ::setenv("KORVEL_CLOUD_URL", accented.c_str(), 1);
    // Text outside ASCII gets the "Invalid" message even when, as here, its bytes exceed the
    // limit.
    EXPECT_EQ(failureOf([] { korvel::cloud::readEnv("KORVEL_CLOUD_URL"); }),
              "Invalid Korvel Cloud environment setting");
    ::setenv("KORVEL_CLOUD_URL", "", 1);
    // An empty variable counts as not set.
    EXPECT_FALSE(korvel::cloud::serverOverridden());
    EXPECT_EQ(korvel::cloud::readEnv("KORVEL_CLOUD_URL"), "");
}

TEST_F(CloudSetting, ARelativeDataFolderCannotBeUsed) {
    ::setenv("XDG_DATA_HOME", "relative", 1);
    ::unsetenv("HOME");
    // HOME is unset as well because the XDG standard falls back to it when XDG_DATA_HOME is
    // unusable.
    EXPECT_EQ(failureOf([] { korvel::cloud::settingsFile(); }), "Cannot locate local application data");
}

/*
 * Checks downloadHubInstaller, which finds the installer beside a catalog, verifies it against a
 * release's size and digest, and stages it in a folder per version. The fixture serves the
 * installer over a local HTTPS server, and each test prepares the staging folder and then compares
 * the outcome text, the folder's contents and the number of requests. Throughout, a failed or
 * cancelled download must leave that folder as it was.
 */
#include "runtimes/hub_installer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/sha256.h"
#include "tests/support/failure.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/https_fixture.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

class HubInstallerTest : public korvel::testing::HttpsTest {
protected:
    void SetUp() override {
        HttpsTest::SetUp();
        // At 70005 bytes the body is long enough for a server that stalls after 1000 bytes to stop
        // it part way.
        installer = std::string(70000, 'i') + "setup";
    }

    // A negative size stands for the real one. The digest is always the real installer's, so a
    // caller varies the length alone.
    Release release(std::int64_t bytes = -1) const {
        return {"0.5.0", "stable", bytes < 0 ? static_cast<std::int64_t>(installer.size()) : bytes,
                korvel::sha256Hex(installer)};
    }

    std::string serve(const korvel::testing::ServerRules& rules = {}) {
        startServer(rules);
        // Only the installer is written, no catalog: the download uses the catalog's address just
        // to find the file next to it.
        writeText(server->root() / kHubInstallerName, installer);
        return server->url("/catalog.json");
    }

    fs::path folder() const { return root / "home" / "updates" / "0.5.0"; }
    fs::path staged() const { return folder() / kHubInstallerName; }

    // Success gives the staged path and failure the message, so one string comparison covers both.
    std::string download(const std::string& catalog, const Release& wanted, CancelFlag cancel = nullptr) {
        return korvel::testing::outcomeOf([&] { return downloadHubInstaller(catalog, wanted, folder(), cancel); });
    }

    std::string installer;
};

TEST_F(HubInstallerTest, StagesTheVerifiedInstallerAndReusesIt) {
    const std::string catalog = serve();
    EXPECT_EQ(download(catalog, release()), staged().string());
    EXPECT_EQ(readText(staged()), installer);
    // A single item means that no temporary file stays beside the installer.
    EXPECT_EQ(korvel::testing::snapshotFolder(folder()).size(), 1u);
    EXPECT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(download(catalog, release()), staged().string());
    // The count is still one, so the second call was answered from the verified staged file.
    EXPECT_EQ(server->requests().size(), 1u);
}

TEST_F(HubInstallerTest, ALocalCatalogServesTheInstallerBesideIt) {
    writeText(root / "cat" / kHubInstallerName, installer);
    EXPECT_EQ(download((root / "cat" / "catalog.json").string(), release()), staged().string());
    EXPECT_EQ(readText(staged()), installer);
}

TEST_F(HubInstallerTest, AStagedFileOfAnotherDigestIsReplaced) {
    const std::string catalog = serve();
    // The length is the same as the real installer's, so only the digest can tell the two apart.
    writeText(staged(), std::string(installer.size(), 'x'));
    EXPECT_EQ(download(catalog, release()), staged().string());
    EXPECT_EQ(readText(staged()), installer);
}

TEST_F(HubInstallerTest, ACacheThatIsNoSingleFileIsRefusedBeforeAnyRequest) {
    const std::string catalog = serve();
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"second link",
         [&] {
             // The content is right, so the second link alone is the reason for the refusal.
             writeText(staged(), installer);
             fs::create_hard_link(staged(), root / "other");
         },
         "Invalid Hub update cache"},
        {"folder", [&] { fs::create_directories(staged()); }, "Invalid Hub update cache"},
        {"link",
         [&] {
             fs::create_directories(folder());
             // The target does not exist at this point, so it is the link itself that is refused,
             // whatever it leads to.
             fs::create_symlink(root / "other", staged());
         },
         "Linked path: " + staged().string()},
    };
    for (const Case& test : cases) {
        fs::remove_all(folder());
        // The first case leaves its second link here, outside the folder just cleared.
        fs::remove(root / "other");
        test.prepare();
        EXPECT_EQ(download(catalog, release()), test.message) << test.name;
    }
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(HubInstallerTest, AWrongBodyLeavesNoPartFileAndTheOldInstaller) {
    const std::string catalog = serve();
    writeText(staged(), "old");
    const korvel::testing::FolderSnapshot before = korvel::testing::snapshotFolder(folder());
    struct Case {
        Release wanted;
        std::string message;
    };
    // With 70004 bytes allowed, the body of 70005 runs over and is oversized; with 70006 expected
    // it ends too early and fails verification. The third row has the right length but another
    // digest.
    const Case cases[] = {
        {release(static_cast<std::int64_t>(installer.size()) - 1), "Oversized Hub installer"},
        {release(static_cast<std::int64_t>(installer.size()) + 1), "Hub installer verification failed"},
        {{"0.5.0", "stable", static_cast<std::int64_t>(installer.size()), korvel::sha256Hex("other")},
         "Hub installer verification failed"},
        {{"0.5.0", "preview", 10, korvel::sha256Hex("x")}, "Invalid Hub release metadata"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(download(catalog, test.wanted), test.message);
        EXPECT_EQ(korvel::testing::snapshotFolder(folder()), before);
    }
}

TEST_F(HubInstallerTest, CancellingLeavesNothingBehind) {
    const std::string catalog = serve({{"/" + std::string(kHubInstallerName), "stall-after=1000"}});
    // Already set before the call, so not even the folder is made and no request goes out.
    std::atomic<bool> cancel = true;
    EXPECT_EQ(download(catalog, release(), &cancel), "Download cancelled");
    EXPECT_FALSE(fs::exists(folder()));
    EXPECT_TRUE(server->requests().empty());

    cancel = false;
    // This also creates the folder that the thread lists; directory_iterator throws on a missing
    // one, and an exception leaving a thread ends the program.
    writeText(staged(), "old");
    // Lets the thread stop if the download returns before a .part file was seen; without it the
    // loop would not end and join would hang.
    std::atomic<bool> returned = false;
    std::thread canceller([&] {
        // Once the download has its temporary file, it is under way.
        for (bool started = false; !started && !returned; std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
            for (const auto& entry : fs::directory_iterator(folder())) {
                started = started || entry.path().extension() == ".part";
            }
        }
        cancel = true;
    });
    // The server stalls after 1000 bytes, which holds the download open until the thread has seen
    // the .part file and set the flag.
    EXPECT_EQ(download(catalog, release(), &cancel), "Download cancelled");
    returned = true;
    canceller.join();
    // The old installer survives and the .part file is gone, so the staged file is replaced only
    // by a finished download.
    EXPECT_EQ(korvel::testing::snapshotFolder(folder()), (korvel::testing::FolderSnapshot{{kHubInstallerName, "old"}}));
}

}  // namespace
}  // namespace hub

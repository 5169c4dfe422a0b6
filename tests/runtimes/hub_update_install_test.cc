/*
 * Installs Hub packages over an installation at version 0.4.7 and checks what a success and a
 * refusal leave on disk. writePackage puts the bytes at package() and returns the Release that
 * describes them; installHubPackage takes both, and failureOf turns a throw into its message. A
 * step callback lets a test record the order of activation or change the disk in the middle of it.
 * Two tests call verifyHubPackage and then unpackHubPackage themselves to alter the package in
 * between. The last two cover findInstalledHub, which compares the running program, current.txt
 * and the install record.
 */
#include "runtimes/hub_update_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>

#include "runtimes/hub_install_record.h"
#include "runtimes/hub_package.h"
#include "tests/support/failure.h"
#include "tests/support/hub_update_fixture.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;
using korvel::testing::hubPackageBytes;
using korvel::testing::hubVersionFiles;
using korvel::testing::kNoFailure;
using korvel::testing::PackageEntry;

class HubUpdateInstall : public korvel::testing::HubUpdateTest {
protected:
    // Covers four places an activation writes to, so a refusal that came halfway can show up even
    // when current.txt still names the old version.
    void expectUntouched() {
        EXPECT_EQ(readText(app / "current.txt"), "0.4.7");
        EXPECT_EQ(versionsListing(), std::vector<std::string>{"0.4.7"});
        EXPECT_EQ(readText(app / "KorvelHub"), "root KorvelHub\n");
        EXPECT_EQ(readHubInstallRecord()->displayVersion, "0.4.7");
    }
};

TEST_F(HubUpdateInstall, ActivatesTheNewVersionWithItsLaunchersAndRecord) {
    std::vector<PackageEntry> entries = hubVersionFiles("0.5.0");
    entries.push_back({"KorvelHub", "new root KorvelHub\n"});
    const Release release = writePackage(hubPackageBytes("0.5.0", entries));
    std::vector<std::string> steps;
    // The returned path is the root launcher, not the program inside the version folder.
    EXPECT_EQ(installHubPackage(app, package(), release, [&](std::string_view step) { steps.emplace_back(step); }),
              app / "KorvelHub");
    EXPECT_EQ(steps, (std::vector<std::string>{"verified", "unpacked", "moved-aside", "renamed", "launchers", "current", "record"}));
    EXPECT_EQ(readText(app / "current.txt"), "0.5.0");
    EXPECT_EQ(readText(app / "versions/0.5.0/KorvelHub"), "KorvelHub 0.5.0\n");
    EXPECT_EQ(readText(app / "KorvelHub"), "new root KorvelHub\n");
    EXPECT_EQ(readText(app / "korvel"), "root korvel\n");
    EXPECT_EQ(versionsListing(), (std::vector<std::string>{"0.4.7", "0.5.0"}));
    // perms::all keeps the nine permission bits and drops set-id and sticky bits. A plain data
    // file is expected to come out as 0755 too.
    EXPECT_EQ(fs::status(app / "versions/0.5.0/hub-assets/uiPS.spv").permissions() & fs::perms::all,
              static_cast<fs::perms>(0755));
    const std::optional<HubInstallRecord> record = readHubInstallRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->appPath, app);
    EXPECT_EQ(record->displayVersion, "0.5.0");
}

TEST_F(HubUpdateInstall, MovesAsideAnInactiveFolderOfAnEarlierTry) {
    // current.txt still names 0.4.7, which makes this 0.5.0 folder inactive. The stray file tells
    // a replaced folder from one that was merely written over.
    writeText(app / "versions/0.5.0/left-over", "x");
    const Release release = writePackage(hubPackageBytes("0.5.0", hubVersionFiles("0.5.0")));
    installHubPackage(app, package(), release);
    EXPECT_FALSE(fs::exists(app / "versions/0.5.0/left-over"));
    EXPECT_EQ(versionsListing(), (std::vector<std::string>{"0.4.7", "0.5.0"}));
}

TEST_F(HubUpdateInstall, RefusesHostilePackagesAndLeavesTheInstallationAlone) {
    using Entries = std::vector<PackageEntry>;
    // Gives a case its own copy of a valid 0.5.0 file list with one change made to it, so that
    // change is the sole reason for the refusal.
    auto with = [](std::function<void(Entries&)> change) {
        Entries entries = hubVersionFiles("0.5.0");
        change(entries);
        return entries;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(Release&)> release;
        const char* message;
    };
    // For cases where the bad part is in the bytes: the release keeps describing those bytes, so
    // the size and digest checks pass and the refusal has to come from reading the package.
    const auto same = [](Release&) {};
    const Case cases[] = {
        {"a name that climbs out", hubPackageBytes("0.5.0", with([](Entries& e) { e.push_back({"../escape", "x"}); })),
         same, "Invalid Hub update package"},
        {"a name that climbs out of the version folder",
         hubPackageBytes("0.5.0", with([](Entries& e) { e.push_back({"versions/0.5.0/../../escape", "x"}); })), same,
         "Invalid Hub update package"},
        {"an absolute name", hubPackageBytes("0.5.0", with([](Entries& e) { e.push_back({"/tmp/escape", "x"}); })),
         same, "Invalid Hub update package"},
        {"a second top folder", hubPackageBytes("0.5.0", with([](Entries& e) { e.push_back({"other/file", "x"}); })),
         same, "Invalid Hub update package"},
        {"a second version folder",
         hubPackageBytes("0.5.0", with([](Entries& e) { e.push_back({"versions/0.6.0/KorvelHub", "x"}); })), same,
         "Invalid Hub update package"},
        {"a name twice", hubPackageBytes("0.5.0", with([](Entries& e) { e.push_back(e.front()); })), same,
         "Invalid Hub update package"},
        {"a missing program", hubPackageBytes("0.5.0", with([](Entries& e) { e.erase(e.begin()); })), same,
         "Invalid Hub update package"},
        {"an engine package", hubPackageBytes("0.5.0", hubVersionFiles("0.5.0"), "korvel-runtime-v1"), same,
         "Invalid Hub update package"},
        {"another version's folder", hubPackageBytes("0.5.0", hubVersionFiles("0.5.1")), same,
         "Invalid Hub update package"},
        {"metadata of another version",
         hubPackageBytes("0.5.0", with([](Entries& e) { e.back().body = R"({"version":"0.5.1"})"; })), same,
         "Hub installer version does not match the catalog"},
        {"metadata that is not JSON", hubPackageBytes("0.5.0", with([](Entries& e) { e.back().body = "{"; })), same,
         "Missing Hub installer metadata"},
        {"a release one byte longer", hubPackageBytes("0.5.0", hubVersionFiles("0.5.0")),
         [](Release& r) { r.bytes += 1; }, "Hub installer SHA-256 mismatch"},
        {"a release of another digest", hubPackageBytes("0.5.0", hubVersionFiles("0.5.0")),
         [](Release& r) { r.sha256[0] = r.sha256[0] == 'a' ? 'b' : 'a'; }, "Hub installer SHA-256 mismatch"},
        {"sizes that add up to the package's only past 2^64",
         hubPackageBytes("0.5.0", with([](Entries& e) {
             // Two claims of 2^63 - 1 bytes wrap the total back onto the bodies' real length.
             const std::int64_t most = std::numeric_limits<std::int64_t>::max();
             const std::int64_t metadata = static_cast<std::int64_t>(e.back().body.size());
             e.back().declaredBytes = most;
             e.push_back({"versions/0.5.0/pad-a", "", most});
             // With m as the metadata's real length, the three claims add up to 2 * (2^63 - 1) + m
             // + 2 = 2^64 + m, which is m in 64 bits. For m = 20 this last claim is 22. A reader
             // that sums without an overflow check would see a total that fits.
             e.push_back({"versions/0.5.0/pad-b", "", metadata + 2});
         })),
         same, "Invalid Hub update package"},
        {"bodies shorter than the manifest says", hubPackageBytes("0.5.0", hubVersionFiles("0.5.0")).substr(0, 600),
         same, "Invalid Hub update package"},
        {"a version older than the installation", hubPackageBytes("0.4.6", hubVersionFiles("0.4.6")),
         [](Release& r) { r.version = "0.4.6"; }, "Expected a newer Hub version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Release release = writePackage(c.bytes);
        // Applied after the package is on disk, so it changes what is expected of the file and not
        // the file itself.
        c.release(release);
        EXPECT_EQ(failureOf([&] { installHubPackage(app, package(), release); }), c.message);
        expectUntouched();
    }
}

TEST_F(HubUpdateInstall, KeepsANewerVersionAnotherHubActivatedWhileThePackageWasChecked) {
    const Release release = writePackage(hubPackageBytes("0.5.0", hubVersionFiles("0.5.0")));
    // Plays the other Hub at the "verified" step, after the package passed its checks and before
    // anything of it is unpacked.
    const auto installNewer = [&](std::string_view step) {
        if (step != "verified") return;
        for (const PackageEntry& entry : hubVersionFiles("0.6.0")) writeText(app / entry.path, entry.body);
        writeText(app / "current.txt", "0.6.0");
    };
    // At the start 0.5.0 was newer than 0.4.7, so the refusal shows that the versions are compared
    // after "verified". Without that, 0.5.0 would replace the newer 0.6.0.
    EXPECT_EQ(failureOf([&] { installHubPackage(app, package(), release, installNewer); }),
              "Expected a newer Hub version");
    EXPECT_EQ(readText(app / "current.txt"), "0.6.0");
    EXPECT_EQ(versionsListing(), (std::vector<std::string>{"0.4.7", "0.6.0"}));
}

TEST_F(HubUpdateInstall, OpensThePackagePathOnlyThroughOrdinaryFoldersToOneOrdinaryFile) {
    const Release release = writePackage(hubPackageBytes("0.5.0", hubVersionFiles("0.5.0")));
    fs::create_directory_symlink(root / "updates", root / "linked-folder");
    fs::create_symlink(package(), root / "linked.pkg");
    fs::create_hard_link(package(), root / "second-link.pkg");
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain
    // blocking open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((root / "pipe.pkg").c_str(), 0600), 0);
    struct Case {
        fs::path path;
        const char* message;
    };
    // The messages separate a path that is relative or not in plain form, a path that meets a link
    // or a special file, and a missing name. The doubled slash is joined as text because the /
    // operator of fs::path would not produce it.
    const Case cases[] = {
        {root / "linked-folder" / "KorvelHubUpdate.pkg", "Unsafe Hub installer path"},
        {root / "linked.pkg", "Unsafe Hub installer path"},
        {root / "second-link.pkg", "Unsafe Hub installer path"},
        {root / "pipe.pkg", "Unsafe Hub installer path"},
        {root / "updates", "Unsafe Hub installer path"},
        {root / "missing.pkg", "Cannot lock the Hub installer"},
        {"updates/KorvelHubUpdate.pkg", "Expected a local Hub installer"},
        {root / "updates" / ".." / "updates" / "KorvelHubUpdate.pkg", "Expected a local Hub installer"},
        {(root / "updates").native() + "//KorvelHubUpdate.pkg", "Expected a local Hub installer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(failureOf([&] { installHubPackage(app, c.path, release); }), c.message);
        expectUntouched();
    }
}

TEST_F(HubUpdateInstall, UnpacksTheCheckedFileEvenWhenItsNameIsReplaced) {
    const Release release = writePackage(hubPackageBytes("0.5.0", hubVersionFiles("0.5.0")));
    const HubPackage verified = verifyHubPackage(package(), release);
    std::vector<PackageEntry> other = hubVersionFiles("0.5.0");
    other.front().body = "KorvelHub from elsewhere\n";
    writeText(root / "other.pkg", hubPackageBytes("0.5.0", other));
    // Rename puts the new file under the old name but leaves the old file alive for a holder of an
    // open descriptor. The old body expected below shows that unpacking does not go by the name
    // again.
    fs::rename(root / "other.pkg", package());
    fs::create_directories(app / "versions/.staging");
    StagingFolder staging(app / "versions/.staging");
    unpackHubPackage(verified, staging);
    EXPECT_EQ(readText(staging.path / "versions/0.5.0/KorvelHub"), "KorvelHub 0.5.0\n");
}

TEST_F(HubUpdateInstall, RefusesABodyWrittenInPlaceAfterTheChecks) {
    const std::string bytes = hubPackageBytes("0.5.0", hubVersionFiles("0.5.0"));
    const Release release = writePackage(bytes);
    const HubPackage verified = verifyHubPackage(package(), release);
    std::string changed = bytes;
    changed[changed.size() - 30] ^= 1;
    {
        // The in flag together with out opens the existing file without truncating it, so the
        // bytes change in the same file that was verified. The temporary stream is flushed and
        // closed at the end of the statement, before the unpack.
        std::ofstream(package(), std::ios::binary | std::ios::in | std::ios::out) << changed;
    }
    fs::create_directories(app / "versions/.staging");
    {
        // The inner block ends the staging object's life before the last check, which expects its
        // destructor to have removed .staging after the failure.
        StagingFolder staging(app / "versions/.staging");
        EXPECT_EQ(failureOf([&] { unpackHubPackage(verified, staging); }), "Korvel Hub installation failed");
    }
    EXPECT_FALSE(fs::exists(app / "versions/.staging"));
}

TEST_F(HubUpdateInstall, FindsOnlyTheRecordedInstallationRunFromItsCurrentVersion) {
    const fs::path running = app / "versions/0.4.7/KorvelHub";
    EXPECT_EQ(findInstalledHub(running, "0.4.7"), app);

    fs::copy(app, root / "copy", fs::copy_options::recursive);
    struct Case {
        const char* name;
        std::function<void()> change;
        fs::path running;
    };
    const Case cases[] = {
        {"a copied folder", [] {}, root / "copy/versions/0.4.7/KorvelHub"},
        {"another program", [] {}, app / "versions/0.4.7/korvel"},
        {"a portable marker", [&] { writeText(app / "korvel.portable", ""); }, running},
        {"a record of a newer version", [&] { writeHubInstallRecord({app, "0.4.8"}); }, running},
        {"no record", [&] { fs::remove(root / "data/Korvel/HubInstall.json"); }, running},
        {"a record of another folder", [&] { writeHubInstallRecord({root / "copy", "0.4.7"}); }, running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the record and removes the marker before each change, as earlier cases leave
        // theirs behind. Removing an absent marker is not an error for fs::remove.
        writeHubInstallRecord({app, "0.4.7"});
        fs::remove(app / "korvel.portable");
        c.change();
        EXPECT_EQ(failureOf([&] { findInstalledHub(c.running, "0.4.7"); }), "Open the installed Korvel Hub to update");
    }
}

TEST_F(HubUpdateInstall, FinishesTheRecordOfAnActivationStoppedBeforeIt) {
    // current.txt names the running version, the record still the one it replaced.
    writeHubInstallRecord({app, "0.4.6"});
    // An older record is brought up to the running version, here 0.4.6 to 0.4.7, because
    // current.txt confirms it. A newer record, such as 0.4.8 in the test above, is refused
    // instead.
    EXPECT_EQ(findInstalledHub(app / "versions/0.4.7/KorvelHub", "0.4.7"), app);
    const std::optional<HubInstallRecord> record = readHubInstallRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->appPath, app);
    EXPECT_EQ(record->displayVersion, "0.4.7");
}

}  // namespace
}  // namespace hub

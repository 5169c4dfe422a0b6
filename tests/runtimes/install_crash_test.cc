// An install killed with SIGKILL at chosen points, by a test program over the library: what is
// left must never pass for a version, never block the next install, and the lock must be free.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <thread>

#include "core/hub.h"
#include "core/version.h"
#include "runtimes/managed_record.h"
#include "runtimes/runtime_inspection.h"
#include "runtimes/version_install.h"
#include "runtimes/versions_lock.h"
#include "tests/support/https_fixture.h"
#include "tests/support/package_fixture.h"
#include "tests/support/syscall_trap.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::TrapCall;

constexpr const char* kBusy = "Korvel versions are busy or the folder is not writable";

class InstallCrashTest : public korvel::testing::HttpsTest {
protected:
    fs::path versions() const { return root / "versions"; }

    // One engine with four data files of 256 KiB, in a catalog in the folder.
    std::string publish(const fs::path& folder) {
        Json::Array files;
        for (int i = 0; i < 4; ++i) {
            files.push_back(Json{{"path", "data/blob" + std::to_string(i)}, {"size", 262144}, {"seed", i + 1}});
        }
        korvel::testing::buildPackages(folder / "catalog.json", {Json{{"version", "1.4.0"}, {"files", files}}});
        return (folder / "catalog.json").string();
    }

    std::vector<std::string> driverArgs(const std::string& catalog) const {
        return {"install", catalog, "1.4.0", versions().string()};
    }

    std::string runDriver(std::vector<std::string> args) const {
        return korvel::runCaptured({korvel::testing::toolPath("install_driver"), root, std::move(args)},
                                   korvel::CaptureStream::Output, 65536, {}, 120000)
            .output;
    }

    std::size_t stagingFolders() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(versions())) {
            count += entry.path().filename().string().starts_with(".korvel-install-") ? 1 : 0;
        }
        return count;
    }

    // Every folder named as a version is a whole managed copy; the registry lists no other;
    // the lock is free; and a plain retry installs the version.
    void expectRecoverable(const std::string& catalog, const std::string& point) {
        for (const auto& entry : fs::directory_iterator(versions())) {
            if (!isValidVersion(entry.path().filename().string())) continue;
            RuntimeManifest manifest = readManagedManifest(entry.path());
            EXPECT_NO_THROW(inspectRuntime(entry.path(), manifest)) << point;
        }
        const Hub model(root / "program", root);
        for (const Runtime& runtime : model.runtimes()) EXPECT_TRUE(runtime.ready) << point << ": " << runtime.bin;
        EXPECT_NO_THROW(lockVersions(versions())) << point;
        EXPECT_LE(stagingFolders(), 1u) << point;

        if (!fs::exists(versions() / "1.4.0")) installVersion(catalog, "1.4.0", versions(), false);
        const std::vector<Runtime> listed = model.runtimes();
        ASSERT_EQ(listed.size(), 1u) << point;
        EXPECT_TRUE(listed[0].ready && listed[0].managed && listed[0].version == "1.4.0") << point;
    }
};

TEST_F(InstallCrashTest, KilledAtEachStepOfALocalInstall) {
    const std::string catalog = publish(root / "cat");
    struct Case {
        std::string point;
        TrapCall call;
        std::string text;
        std::size_t staging;  // staging folders left by the kill
    };
    const Case cases[] = {
        {"creating the staging folder", TrapCall::Create, ".korvel-install-", 0},
        {"unpacking the third file", TrapCall::Create, "data/blob2", 1},
        {"writing the record", TrapCall::Create, kManagedRecordName, 1},
        {"flushing the unpacked copy", TrapCall::SyncFileSystem, "", 1},
        {"renaming the copy into place", TrapCall::Rename, ".korvel-install-", 1},
    };
    for (const Case& test : cases) {
        fs::remove_all(versions());
        korvel::testing::TracedProgram driver(korvel::testing::toolPath("install_driver"), driverArgs(catalog));
        ASSERT_TRUE(driver.runTo(test.call, test.text)) << test.point;
        driver.kill();
        EXPECT_FALSE(fs::exists(versions() / "1.4.0")) << test.point;
        EXPECT_EQ(stagingFolders(), test.staging) << test.point;
        expectRecoverable(catalog, test.point);
    }
}

TEST_F(InstallCrashTest, KilledDuringADownloadThatHoldsTheLock) {
    // The same package in a local catalog, for the retry, and on a server that stalls in it.
    const std::string catalog = publish(root / "cat");
    const std::string package = "/packages/" + readReleases(catalog, nullptr).at(0).sha256 + ".korvel-runtime";
    startServer({{package, "stall-after=400000"}});
    publish(server->root());
    const std::string stalling = server->url("/catalog.json");

    korvel::Job job = korvel::Job::create();
    const korvel::platform::Handle driver =
        korvel::launchProcess({korvel::testing::toolPath("install_driver"), root, driverArgs(stalling)}, false, nullptr,
                              korvel::CaptureStream::Output, {}, nullptr, &job);
    // The stall comes inside the second file, so its arrival means the download is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto downloading = [&] {
        if (!fs::exists(versions())) return false;
        for (const auto& entry : fs::directory_iterator(versions())) {
            if (fs::exists(entry.path() / "data" / "blob1")) return true;
        }
        return false;
    };
    while (!downloading() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(downloading());

    EXPECT_EQ(runDriver({"install", catalog, "1.4.0", versions().string()}), std::string(kBusy) + "\n");
    EXPECT_EQ(runDriver({"remove", "1.4.0", versions().string()}), std::string(kBusy) + "\n");
    job.close();  // SIGKILL to the stalled install
    pollfd ended{driver.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&ended, 1, 60000), 1);
    expectRecoverable(catalog, "stalled download");
}

}  // namespace
}  // namespace hub

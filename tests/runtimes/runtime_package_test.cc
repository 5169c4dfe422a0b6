/*
 * Builds packages with chosen contents or defects, fetches them into a staging folder, and checks
 * the failure message together with what is left on disk. A description in JSON becomes a release,
 * fetchRuntimePackage unpacks that release into a StagingFolder and notes there what it created,
 * and dropping the folder object removes just those things unless ownership was given up. Most
 * tests read the package through a local catalog; the last ones serve it over HTTPS to cover the
 * channel rule and a broken connection. Where thread counts are compared, the first count is taken
 * before the fetch, so a thread left running would show.
 */
#include "runtimes/runtime_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "core/ascii.h"
#include "core/release_server.h"
#include "core/sha256.h"
#include "runtimes/managed_record.h"
#include "tests/runtimes/folder_list.h"
#include "tests/support/failure.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/https_fixture.h"
#include "tests/support/package_fixture.h"
#include "tests/support/thread_count.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

// The build puts the seven engine files after the files listed here, unless the description sets
// "engine" to false. Tests that count created files rely on this: five listed files give 12.
Json package(Json::Array files = {}) { return Json{{"version", "1.4.0"}, {"files", std::move(files)}}; }

Json textFile(const std::string& path, const std::string& text) { return Json{{"path", path}, {"text", text}}; }

// Works on its own copy and returns it, so calls can wrap package() directly and each changes a
// single member of the description.
Json with(Json value, const char* key, Json member) {
    value.member(key) = std::move(member);
    return value;
}

// The seven files every engine holds, one of them named in lower case.
Json::Array requiredFilesLowering(const std::string& name) {
    Json::Array files;
    for (const std::string& required : requiredRuntimeFiles()) {
        // Lowering a name keeps the number of entries at seven, so a refusal of this list comes
        // from the spelling of one path and not from a shorter list.
        files.push_back(textFile(required == name ? korvel::asciiLower(required) : required, "x"));
    }
    return files;
}

class RuntimePackageTest : public korvel::testing::PackageTest {};

TEST_F(RuntimePackageTest, UnpacksEveryFileAndRecordsWhatItCreated) {
    const Release release = build(package({
        textFile("bin/tool", "tool body"),
        textFile("empty", ""),
        Json{{"path", "data/deep/exact"}, {"size", 65536}, {"seed", 1}},
        Json{{"path", "data/deep/over"}, {"size", 65537}, {"seed", 2}},
        Json{{"path", "data/big"}, {"size", 300000}, {"seed", 3}},
    }));
    StagingFolder staging = newStaging();
    // The fetch does not create this folder. It only goes into the ownership record, which has to
    // name the place where the runtime will end up and not the staging folder it is written in.
    const fs::path finalFolder = versions() / "1.4.0";
    fetchRuntimePackage(catalog(), release, staging, finalFolder);

    EXPECT_EQ(readText(staging.path / "bin" / "tool"), "tool body");
    EXPECT_EQ(fs::file_size(staging.path / "empty"), 0u);
    EXPECT_EQ(fs::file_size(staging.path / "data" / "deep" / "exact"), 65536u);
    EXPECT_EQ(fs::file_size(staging.path / "data" / "deep" / "over"), 65537u);
    EXPECT_EQ(fs::file_size(staging.path / "data" / "big"), 300000u);
    EXPECT_EQ(readText(staging.path / "KorvelRuntime.json"), R"({"channel":"stable","version":"1.4.0"})");
    struct stat info {};
    ASSERT_EQ(::stat((staging.path / "bin" / "tool").c_str(), &info), 0);
    // Without the owner's execute bit the unpacked tool could not be started.
    EXPECT_EQ(info.st_mode & 0700, 0700u);

    EXPECT_TRUE(staging.recordWritten);
    // Five listed files and seven engine files. The ownership record is not among them;
    // recordWritten stands for it.
    EXPECT_EQ(staging.created.files.size(), 12u);
    EXPECT_EQ(korvel::testing::folderList(staging.created.folders),
              (std::vector<fs::path>{"bin", "data", "data/deep", "shaders"}));
    const Json record = Json::parse(readText(staging.path / kManagedRecordName));
    EXPECT_EQ(record.getString("directory", ""), finalFolder.string());
    EXPECT_EQ(record.getString("format", ""), "korvel-managed-v1");
    // The digest covers the compact text of the manifest member alone, so a reader can parse the
    // record, dump that member again and compare.
    EXPECT_EQ(record.getString("sha256", ""), korvel::sha256Hex(record.at("manifest").dump()));
    // The file holds exactly what dump() gives, with no trailing newline or other spacing.
    EXPECT_EQ(readText(staging.path / kManagedRecordName), record.dump());

    // Handed over, the folder stays; still owned, dropping it removes exactly what it made.
    StagingFolder kept = newStaging();
    fetchRuntimePackage(catalog(), release, kept, finalFolder);
    kept.owned = false;
    // Both paths are copied before the moves below, since a moved-from StagingFolder need not keep
    // its path.
    const fs::path keptPath = kept.path;
    const fs::path droppedPath = staging.path;
    { StagingFolder dropped = std::move(staging); }
    { StagingFolder handedOver = std::move(kept); }
    EXPECT_FALSE(fs::exists(droppedPath));
    EXPECT_TRUE(fs::exists(keptPath / "data" / "big"));
}

TEST_F(RuntimePackageTest, FailuresLeaveNoStagingFolder) {
    const std::string digestOfNothing = korvel::sha256Hex("");
    const std::string bad = "Invalid or duplicate runtime entry";
    // One package description with the message its fetch must give, or kNoFailure where it must
    // succeed. The name appears in the trace of a failed expectation.
    struct Case {
        const char* name;
        Json package;
        std::string message;
        // True where the refusal has to come before the first file or folder is made. False merely
        // skips that check, so it also suits the packages that succeed.
        bool createsNothing;
    };
    // The last column follows the stage at which a defect shows. Sizes, format, version and single
    // paths are judged from the manifest, before anything is created. Two whole paths equal but
    // for case, like Bin/A.dll and bin/a.dll, are refused there too. Data/x and data/y are
    // different paths, so their clash appears only when folders are made, and a file meeting a
    // folder only when the file is created. Content digests, the package digest and the engine's
    // own version need the unpacked bytes and come last.
    const Case cases[] = {
        {"length field 0", with(package(), "lengthField", 0), "Invalid runtime manifest size", true},
        {"length field above 8 MiB", with(package(), "lengthField", 8388609), "Invalid runtime manifest size", true},
        {"manifest of 8 MiB", with(package(), "padManifest", 8388608), kNoFailure, false},
        {"declared size below the length field", with(package(), "release", Json{{"bytes", 3}}),
         "Runtime package size mismatch", true},
        {"declared size below the manifest", with(package(), "release", Json{{"bytes", 40}}),
         "Runtime package size mismatch", true},
        {"declared size one more", package({Json{{"path", "x"}, {"text", "abc"}, {"bytes", 2}}}),
         "Runtime package length mismatch", true},
        {"format", with(package(), "manifest", Json{{"format", "korvel-runtime-v2"}}),
         "Incorrect runtime package or version", true},
        {"version", with(package(), "manifest", Json{{"version", "1.4.1"}}), "Incorrect runtime package or version",
         true},
        {"dot dot", package({textFile("../escape", "x")}), "Unsafe runtime path: ../escape", true},
        {"dot dot inside", package({textFile("bin/../../escape", "x")}), "Unsafe runtime path: bin/../../escape", true},
        {"absolute", package({textFile("/etc/escape", "x")}), "Invalid runtime path", true},
        {"backslash", package({textFile("bin\\escape", "x")}), "Invalid runtime path", true},
        {"drive", package({textFile("c:/escape", "x")}), "Invalid runtime path", true},
        {"device", package({textFile("bin/aux.dll", "x")}), "Reserved runtime path: bin/aux.dll", true},
        {"hub program", package({textFile("tools/KorvelHub.exe", "x")}), "Unexpected Engine entry: tools/KorvelHub.exe",
         true},
        {"hub program here", package({textFile("korvel/readme", "x")}), "Unexpected Engine entry: korvel/readme", true},
        {"case duplicates", package({textFile("Bin/A.dll", "x"), textFile("bin/a.dll", "y")}), bad, true},
        {"upper-case digest", package({Json{{"path", "x"}, {"text", ""}, {"sha256", std::string(64, 'E')}}}), bad,
         true},
        {"negative size", package({Json{{"path", "x"}, {"text", ""}, {"bytes", -1}}}), bad, true},
        {"required file missing", with(package({textFile("KorvelRuntime.json", "{}")}), "engine", false),
         "Incomplete Korvel runtime", true},
        {"required file in another case", with(package(requiredFilesLowering("KorvelRuntime.json")), "engine", false),
         "Incomplete Korvel runtime", true},
        {"folders differing in case", package({textFile("Data/x", "1"), textFile("data/y", "2")}),
         "Conflicting runtime folder: data", false},
        {"folders differing in case apart in the walk",
         package({textFile("p/Data/x/1", "1"), textFile("p/Q/2", "2"), textFile("p/data/3", "3")}),
         "Conflicting runtime folder: p/data", false},
        {"folders differing in case below folders that differ",
         package({textFile("A/b/1", "1"), textFile("a/B/2", "2")}), "Conflicting runtime folder: a", false},
        {"file and folder differing in case", package({textFile("a", "1"), textFile("A/b", "2")}), "Cannot create a",
         false},
        {"file and folder differing in case deeper", package({textFile("p/q/z", "1"), textFile("p/Q", "2")}),
         "Cannot create p/Q", false},
        {"file and folder of one name", package({textFile("a", "1"), textFile("a/b", "2")}), "Cannot create a", false},
        {"one byte changed",
         with(package({textFile("bin/tool", "tool body")}), "flip", Json{{"path", "bin/tool"}, {"offset", 4}}),
         "Invalid SHA-256 for bin/tool", false},
        {"trailing byte", with(package(), "append", "x"), "Runtime package failed SHA-256 or size verification", false},
        {"package digest", with(package(), "release", Json{{"sha256", std::string(64, '0')}}),
         "Runtime package failed SHA-256 or size verification", false},
        {"engine version", with(package(), "runtime", Json{{"version", "1.4.1"}}),
         "KorvelRuntime.json version mismatch", false},
        {"engine file too large", with(package(), "runtime", Json{{"version", std::string(2100, 'v')}}),
         "Oversized runtime metadata", false},
        {"private catalog ignores the engine's channel", with(package(), "runtime", Json{{"version", "1.4.0"}}),
         kNoFailure, false},
        {"zero-byte file digest", package({Json{{"path", "e"}, {"text", ""}, {"sha256", digestOfNothing}}}), kNoFailure,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Release release = build(c.package);
        std::string message;
        // Declared outside the block because the folder is looked up again after staging has been
        // destroyed.
        fs::path folder;
        {
            StagingFolder staging = newStaging();
            folder = staging.path;
            message = failureOf([&] { fetchRuntimePackage(catalog(), release, staging, versions() / "1.4.0"); });
            EXPECT_EQ(message, c.message);
            if (c.createsNothing) {
                EXPECT_TRUE(staging.created.files.empty() && staging.created.folders.empty());
                EXPECT_TRUE(fs::is_empty(staging.path));
            }
        }
        // This holds for the successful cases as well: staging still owns its files there, so
        // leaving the block removes a complete runtime too.
        EXPECT_FALSE(fs::exists(folder));
        // Also shows that a successful fetch leaves no 1.4.0 folder behind; moving the runtime
        // into place is left to the caller.
        EXPECT_TRUE(fs::is_empty(versions()));
    }
}

TEST_F(RuntimePackageTest, StreamEndingEarlyIsIncomplete) {
    const int threads = korvel::testing::threadCount();
    // With 200000 bytes, big is the file being written when the shortened stream runs out.
    const Release cut =
        build(with(package({textFile("first", "1"), Json{{"path", "big"}, {"size", 200000}}}), "cut", 150000));
    StagingFolder staging = newStaging();
    EXPECT_EQ(failureOf([&] { fetchRuntimePackage(catalog(), cut, staging, versions() / "1.4.0"); }),
              "Incomplete runtime package");
    // These are first and big. A file is noted when it is created and not when it is complete;
    // otherwise the partly written big would survive the cleanup.
    EXPECT_EQ(staging.created.files.size(), 2u);
    EXPECT_EQ(korvel::testing::threadCountOnceSettled(threads), threads);
}

// Five files of 1.5 MiB each, every one longer than the pieces the package hash may lag behind.
Json::Array longFiles() {
    Json::Array files;
    for (int i = 0; i < 5; ++i) {
        // The size is 1.5 MiB plus 7 bytes, so no file ends on an even block boundary.
        files.push_back(Json{{"path", "data/f" + std::to_string(i)}, {"size", 1572871}, {"seed", i + 1}});
    }
    return files;
}

TEST_F(RuntimePackageTest, CorruptFileInTheMiddleStopsBeforeTheNextFile) {
    const int threads = korvel::testing::threadCount();
    // Byte 1500000 lies in the last part of the 1572871, so nearly the whole file is written
    // before its digest can reveal the change.
    const Release release = build(with(package(longFiles()), "flip", Json{{"path", "data/f2"}, {"offset", 1500000}}));
    StagingFolder staging = newStaging();
    EXPECT_EQ(failureOf([&] { fetchRuntimePackage(catalog(), release, staging, versions() / "1.4.0"); }),
              "Invalid SHA-256 for data/f2");
    // f0, f1 and f2. The damaged file is on the list, so cleanup will remove it, while f3 was
    // never opened: each file's digest is settled before the next file is created.
    ASSERT_EQ(staging.created.files.size(), 3u);
    EXPECT_EQ(staging.created.files.back().path, fs::path("data/f2"));
    EXPECT_FALSE(fs::exists(staging.path / "data" / "f3"));
    EXPECT_EQ(korvel::testing::threadCountOnceSettled(threads), threads);
}

TEST_F(RuntimePackageTest, PackageDigestIsComparedAfterTheLastBody) {
    const int threads = korvel::testing::threadCount();
    // The same five files with a correct digest must pass first. That leaves the altered release
    // digest as the only cause of the failure that follows.
    const Release whole = build(package(longFiles()));
    {
        StagingFolder staging = newStaging();
        EXPECT_EQ(failureOf([&] { fetchRuntimePackage(catalog(), whole, staging, versions() / "1.4.0"); }), kNoFailure);
    }
    const Release release = build(with(package(longFiles()), "release", Json{{"sha256", std::string(64, 'a')}}));
    StagingFolder staging = newStaging();
    EXPECT_EQ(failureOf([&] { fetchRuntimePackage(catalog(), release, staging, versions() / "1.4.0"); }),
              "Runtime package failed SHA-256 or size verification");
    // All 12 files are in place before the package digest is judged, since it covers every byte of
    // the stream. The ownership record comes after that check, so a package that fails it never
    // gets one.
    EXPECT_EQ(staging.created.files.size(), 12u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fs::file_size(staging.path / "data" / ("f" + std::to_string(i))), 1572871u);
    EXPECT_FALSE(staging.recordWritten);
    EXPECT_EQ(korvel::testing::threadCountOnceSettled(threads), threads);
}

TEST_F(RuntimePackageTest, PlantedLinksNeverLeadOutOfTheStagingFolder) {
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    const Release release = build(package({textFile("bin/tool", "tool body")}));
    for (const char* planted : {"bin", "KorvelRuntime.json"}) {
        SCOPED_TRACE(planted);
        StagingFolder staging = newStaging();
        // The two links cover different cases. The bin link leads to a real folder, which a
        // careless check would take for the folder it needs. The KorvelRuntime.json link points to
        // nothing, and an ordinary create would follow it and make the file outside.
        fs::create_symlink(outside / planted, staging.path / planted);
        if (std::string(planted) == "bin") fs::create_directory(outside / planted);
        const std::string message =
            failureOf([&] { fetchRuntimePackage(catalog(), release, staging, versions() / "1.4.0"); });
        EXPECT_EQ(message, std::string(planted) == "bin" ? "Conflicting runtime folder: bin"
                                                         : "Cannot create KorvelRuntime.json");
    }
    // Only the bin folder made by the test itself is there: no tool inside it and no
    // KorvelRuntime.json beside it.
    EXPECT_EQ(korvel::testing::snapshotFolder(outside), (korvel::testing::FolderSnapshot{{"bin", "folder"}}));
}

TEST_F(RuntimePackageTest, RecordThatCannotBeCreated) {
    const Release release = build(package());
    StagingFolder staging = newStaging();
    // The fetch must refuse a file already standing under the record's name and not overwrite it.
    // Unpacking succeeds before that, so this failure comes at the very end.
    writeText(staging.path / kManagedRecordName, "planted");
    EXPECT_EQ(failureOf([&] { fetchRuntimePackage(catalog(), release, staging, versions() / "1.4.0"); }),
              "Cannot record runtime ownership");
    // While this is false, the cleanup must not treat the file under the record's name as its own,
    // or it would delete the planted one.
    EXPECT_FALSE(staging.recordWritten);
    const fs::path folder = staging.path;
    { StagingFolder dropped = std::move(staging); }
    // Only what the unpacking created goes; the planted file stays, and so does its folder.
    EXPECT_EQ(readText(folder / kManagedRecordName), "planted");
    // The one entry left is the planted file, so all unpacked files and folders are gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(RuntimePackageTest, DeletesExactlyWhatTheManifestLists) {
    const Release release = build(package({textFile("bin/tool", "x"), textFile("data/a/b", "y")}));
    StagingFolder staging = newStaging();
    fetchRuntimePackage(catalog(), release, staging, versions() / "1.4.0");
    // Otherwise the destructor would run its own cleanup on the folder that deleteRuntimeFiles is
    // meant to empty.
    staging.owned = false;
    const RuntimeManifest manifest = staging.created;
    fs::remove(staging.path / "bin" / "tool");
    writeText(staging.path / "data" / "mine", "user file");
    // The file mine keeps data from being removed, which makes the call fail, yet the rest of the
    // list is still worked through: data/a is gone afterwards.
    EXPECT_NE(failureOf([&] { deleteRuntimeFiles(staging.path, manifest, true); }), kNoFailure);
    EXPECT_EQ(readText(staging.path / "data" / "mine"), "user file");
    EXPECT_FALSE(fs::exists(staging.path / "data" / "a"));
    fs::remove(staging.path / "data" / "mine");
    // By now the listed files are already deleted, so a second call has to accept missing ones and
    // finish the job. The folder itself can only go if the ownership record goes too, although
    // created.files does not list it.
    deleteRuntimeFiles(staging.path, manifest, true);
    EXPECT_FALSE(fs::exists(staging.path));
}

class OfficialPackageTest : public korvel::testing::HttpsTest {
protected:
    // Builds the package into the folder the server will serve, before the server starts.
    Release publish(Json package) {
        return korvel::testing::buildPackages(root / "server" / "root" / "downloads" / "catalog.json",
                                              {std::move(package)})[0];
    }

    // Returns the failure message, or kNoFailure. The staging folder keeps its ownership and is
    // dropped on return, so root / "versions" ends up empty after success and failure alike.
    std::string fetchFrom(const std::string& location, const Release& release) {
        fs::create_directories(root / "versions");
        StagingFolder staging(root / "versions" / ("staging-" + randomName()));
        fs::create_directory(staging.path);
        return failureOf([&] { fetchRuntimePackage(location, release, staging, root / "versions" / "1.4.0"); });
    }
};

TEST_F(OfficialPackageTest, EngineChannelMustMatchOnlyForOfficialCatalogs) {
    // The engine file says preview. A catalog at the server's own address does not care, but the
    // official stable catalog must refuse the same package.
    const Release release =
        publish(Json{{"version", "1.4.0"}, {"runtime", Json{{"channel", "preview"}, {"version", "1.4.0"}}}});
    startServer();
    EXPECT_EQ(fetchFrom(server->url("/downloads/catalog.json"), release), kNoFailure);
    routeReleaseHostToServer();
    EXPECT_EQ(fetchFrom(officialCatalog("stable"), release), "KorvelRuntime.json channel mismatch");
    EXPECT_TRUE(fs::is_empty(root / "versions"));
    const std::vector<Json> requests = server->requests();
    // One request for the first fetch, then a CONNECT and the package request inside that tunnel
    // for the second. The catalog itself is not requested, as the release is passed in; its
    // location only decides where the package is looked for.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].getString("method", ""), "CONNECT");
    EXPECT_EQ(requests[2].getString("target", ""), "/downloads/packages/" + release.sha256 + ".korvel-runtime");
}

TEST_F(OfficialPackageTest, PackageCutShortOverHttps) {
    const Release release =
        publish(Json{{"version", "1.4.0"}, {"files", Json::Array{Json{{"path", "big"}, {"size", 300000}}}}});
    // The route contains the package digest, so the release has to be published first. The
    // connection closes after 200000 bytes, short of the 300000 in big alone, and the message is
    // the download's own, unlike "Incomplete runtime package" for a shortened local file.
    startServer({{"/downloads/packages/" + release.sha256 + ".korvel-runtime", "close-after=200000"}});
    EXPECT_EQ(fetchFrom(server->url("/downloads/catalog.json"), release), "Interrupted HTTPS download");
    EXPECT_TRUE(fs::is_empty(root / "versions"));
}

}  // namespace
}  // namespace hub

/*
 * Checks when an installed engine folder counts as managed. Each test installs a small package
 * through the staging steps of a real install, then changes the folder, its location or the record
 * inside it. The record ties together a directory, a manifest and a digest of that manifest, and a
 * mismatch in one of them is enough for refusal. Most tests ask twice: readManagedManifest gives
 * the exact failure, while isManagedRuntime turns the same condition into a plain false.
 */
#include "runtimes/managed_record.h"

#include <gtest/gtest.h>

#include "core/sha256.h"
#include "tests/runtimes/folder_list.h"
#include "tests/support/failure.h"
#include "tests/support/package_fixture.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;

constexpr const char* kNotManaged = "This installation is not managed by Korvel Hub";

class ManagedRecordTest : public korvel::testing::PackageTest {
protected:
    // An engine unpacked and renamed into place, as an install leaves it.
    fs::path install(const std::string& version) {
        // Only bin/tool is asked for; the fixture adds further files, which is why the manifest
        // later lists eight files and a shaders folder.
        const Release release =
            build(Json{{"version", version}, {"files", Json::Array{Json{{"path", "bin/tool"}, {"text", "x"}}}}});
        StagingFolder staging = newStaging();
        const fs::path folder = versions() / version;
        // The files go to the staging folder, but the final folder is passed as well, because the
        // record has to name the directory where the engine will be after the rename.
        fetchRuntimePackage(catalog(), release, staging, folder);
        fs::rename(staging.path, folder);
        // The staged folder now lives under its version name, so the staging object must give up
        // its claim to it.
        staging.owned = false;
        return folder;
    }

    Json record(const fs::path& folder) { return Json::parse(readText(folder / kManagedRecordName)); }
};

TEST_F(ManagedRecordTest, InstalledFolderIsManaged) {
    const fs::path folder = install("1.4.0");
    const RuntimeManifest manifest = readManagedManifest(folder);
    EXPECT_EQ(manifest.files.size(), 8u);
    EXPECT_EQ(korvel::testing::folderList(manifest.folders), (std::vector<fs::path>{"bin", "shaders"}));
    EXPECT_TRUE(isManagedRuntime(folder));
    // The yes-or-no question accepts a path spelled with dots, while reading the manifest by such
    // a path is a failure.
    EXPECT_TRUE(isManagedRuntime(folder / ".." / "1.4.0" / "."));
    EXPECT_EQ(failureOf([&] { readManagedManifest(folder / ".." / "1.4.0"); }), "Invalid path component");
    EXPECT_TRUE(isManagedRuntime(folder.string() + "/"));
}

TEST_F(ManagedRecordTest, CopiedOrMovedFoldersAreNotManaged) {
    const fs::path folder = install("1.4.0");
    const fs::path otherHome = root / "other" / "versions" / "1.4.0";
    fs::create_directories(otherHome.parent_path());
    // The copy is complete, record included, but that record still names the first folder, so it
    // does not vouch for the second.
    fs::copy(folder, otherHome, fs::copy_options::recursive);
    EXPECT_EQ(failureOf([&] { readManagedManifest(otherHome); }), kNotManaged);
    EXPECT_FALSE(isManagedRuntime(otherHome));
    // The installation itself is untouched here; it is refused because the path to it leads
    // through a link.
    fs::create_symlink(versions(), root / "linked");
    EXPECT_FALSE(isManagedRuntime(root / "linked" / "1.4.0"));
}

TEST_F(ManagedRecordTest, RecordEditsCountButItsLayoutDoesNot) {
    const fs::path folder = install("1.4.0");
    const Json original = record(folder);

    // Other white space and member order, same values.
    std::string reformatted = "{\n  \"sha256\": \"" + original.getString("sha256", "") + "\",\n  \"manifest\": ";
    const Json& manifest = original.at("manifest");
    // The manifest members change places and the old digest is kept. It still matches, so the
    // digest depends on the parsed values and not on the bytes of the record file.
    reformatted +=
        "{\"version\": \"1.4.0\", \"format\": \"korvel-runtime-v1\", \"files\": " + Json(manifest.at("files")).dump() +
        "},\n";
    reformatted += "  \"format\": \"korvel-managed-v1\", \"directory\": \"" + folder.string() + "\"\n}\n";
    writeText(folder / kManagedRecordName, reformatted);
    EXPECT_TRUE(isManagedRuntime(folder));

    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        std::string message;
    };
    // The directory is compared as text, so even an added slash, which names the same folder, is
    // refused. Changing one size in the manifest leaves the digest stale.
    const Case cases[] = {
        {"format", [](Json& r) { r.member("format") = "korvel-managed-v2"; }, kNotManaged},
        {"directory", [](Json& r) { r.member("directory") = r.getString("directory", "") + "/"; }, kNotManaged},
        {"digest", [](Json& r) { r.member("sha256") = std::string(64, '0'); }, kNotManaged},
        {"manifest value", [](Json& r) { r.at("manifest").at("files").asArray()[0].member("bytes") = 99; },
         kNotManaged},
        {"manifest missing", [](Json& r) { r.asObject().erase("manifest"); }, "Missing JSON property 'manifest'"},
        {"manifest of another version",
         [](Json& r) {
             r.at("manifest").member("version") = "1.4.1";
             // The digest is renewed so that the digest check passes and the failure comes from
             // version 1.4.1 standing in a folder installed as 1.4.0.
             r.member("sha256") = korvel::sha256Hex(r.at("manifest").dump());
         },
         "Incorrect runtime package or version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the unedited record, so edits do not add up.
        Json edited = original;
        c.edit(edited);
        fs::remove(folder / kManagedRecordName);
        writeText(folder / kManagedRecordName, edited.dump());
        EXPECT_EQ(failureOf([&] { readManagedManifest(folder); }), c.message);
        EXPECT_FALSE(isManagedRuntime(folder));
    }
}

// Values whose text reads back as another value: negative zero is written "-0" and read as 0.
TEST_F(ManagedRecordTest, ManifestValuesThatChangeWhenReadBackStayManaged) {
    const fs::path folder = install("1.4.0");
    const Json original = record(folder);
    Json manifest = original.at("manifest");
    // Hashing the text with "-0" would give a digest that no reader could reproduce, since the
    // value read back is written as "0". The digest therefore has to fit the manifest as it reads
    // back.
    manifest.member("build") = -0.0;
    manifest.at("files").asArray()[0].member("weights") = Json::Array{-0.0, 2.5, 1e300, -0.0};
    fs::remove(folder / kManagedRecordName);
    // Wraps the installed folder itself so that a new record can be written into it. Ownership is
    // cleared at once because the folder is not a temporary one.
    StagingFolder staging(folder);
    staging.owned = false;
    writeManagedRecord(staging, manifest, folder);

    EXPECT_EQ(failureOf([&] { readManagedManifest(folder); }), korvel::testing::kNoFailure);
    EXPECT_TRUE(isManagedRuntime(folder));
    EXPECT_EQ(record(folder).at("manifest").at("build").kind(), Json::Kind::Int);
}

// A manifest whose text reads back unchanged keeps the digest of its own text, as records
// written before did.
TEST_F(ManagedRecordTest, DigestIsThatOfTheManifestText) {
    const fs::path folder = install("1.4.0");
    const Json written = record(folder);
    EXPECT_EQ(written.getString("sha256", ""), korvel::sha256Hex(written.at("manifest").dump()));
    Json manifest = written.at("manifest");
    // A fraction, a negative integer and a very large number all survive being written and read
    // again, so the digest of the original text and of the text read back are the same.
    manifest.member("build") = Json::Array{0.5, -3, 1e300};
    fs::remove(folder / kManagedRecordName);
    StagingFolder staging(folder);
    staging.owned = false;
    writeManagedRecord(staging, manifest, folder);
    EXPECT_EQ(record(folder).getString("sha256", ""), korvel::sha256Hex(manifest.dump()));
    EXPECT_EQ(record(folder).at("manifest"), manifest);
}

TEST_F(ManagedRecordTest, MissingOrLinkedRecordsAndFolders) {
    const fs::path folder = install("1.4.0");
    fs::rename(folder / kManagedRecordName, root / "record.json");
    EXPECT_EQ(failureOf([&] { readManagedManifest(folder); }),
              "Missing file: " + (folder / kManagedRecordName).string());
    // The link leads to the genuine record, so only the link itself can be the reason for the
    // refusal.
    fs::create_symlink(root / "record.json", folder / kManagedRecordName);
    EXPECT_EQ(failureOf([&] { readManagedManifest(folder); }),
              "Linked path: " + (folder / kManagedRecordName).string());
    EXPECT_FALSE(isManagedRuntime(folder));
    EXPECT_EQ(failureOf([&] { readManagedManifest("relative/1.4.0"); }), "Expected an absolute local path");
    // A folder that does not exist gives false and not an exception.
    EXPECT_FALSE(isManagedRuntime(versions() / "9.9.9"));
}

}  // namespace
}  // namespace hub

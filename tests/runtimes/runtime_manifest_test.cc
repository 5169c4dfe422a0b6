/*
 * Feeds hand-built JSON manifests to parseRuntimeManifest and checks which ones it accepts, which
 * message a refusal carries and what the parsed result holds. One test starts from a builder of
 * valid manifests and moves limits from the last accepted value to the first refused one. The
 * other fills a manifest text to its size limit and parses it in a forked child with little
 * address space, which reports back through its exit code.
 */
#include "runtimes/runtime_manifest.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "tests/runtimes/folder_list.h"
#include "tests/support/failure.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::folderList;
using korvel::testing::kNoFailure;

TEST(RuntimeManifest, EntryCountAndRequiredFiles) {
    auto manifestWith = [](std::size_t entries) {
        Json::Array files;
        for (const std::string& required : requiredRuntimeFiles()) {
            files.push_back(Json{{"path", required}, {"bytes", 1}, {"sha256", std::string(64, 'a')}});
        }
        // Zero-byte fillers share one folder, so totalBytes stays at 7, one byte per required
        // file, and the folders stay at f and shaders. Numbering starts at the current size: the
        // first filler is f/7, and no path repeats.
        while (files.size() < entries) {
            files.push_back(
                Json{{"path", "f/" + std::to_string(files.size())}, {"bytes", 0}, {"sha256", std::string(64, 'a')}});
        }
        return Json{{"files", std::move(files)}, {"format", "korvel-runtime-v1"}, {"version", "1.4.0"}};
    };
    const RuntimeManifest full = parseRuntimeManifest(manifestWith(65536), "1.4.0");
    EXPECT_EQ(full.files.size(), 65536u);
    EXPECT_EQ(full.totalBytes, 7u);
    EXPECT_EQ(folderList(full.folders), (std::vector<fs::path>{"f", "shaders"}));
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(manifestWith(65537), "1.4.0"); }),
              "Incorrect runtime package or version");
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(manifestWith(7), "1.4"); }), "Incorrect runtime package or version");
    EXPECT_EQ(failureOf([&] {
                  parseRuntimeManifest(Json{{"format", "korvel-runtime-v1"}, {"version", "1.4.0"}}, "1.4.0");
              }),
              "Missing JSON property 'files'");

    Json tooLarge = manifestWith(7);
    // The other six files hold one byte each, so this value brings the total to exactly 16 GiB,
    // which passes; one byte more is refused.
    tooLarge.at("files").asArray()[0].member("bytes") = std::int64_t{17179869184 - 6};
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(tooLarge, "1.4.0"); }), kNoFailure);
    tooLarge.at("files").asArray()[0].member("bytes") = std::int64_t{17179869184 - 5};
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(tooLarge, "1.4.0"); }), "Invalid or duplicate runtime entry");

    Json nonAscii = manifestWith(7);
    // The two paths differ only in the case of their letters, one of them outside ASCII. The
    // expected message covers both invalid and duplicate entries, so it does not tell which rule
    // refused them.
    nonAscii.at("files").asArray().push_back(
        Json{{"path", "\xC3\x84/x"}, {"bytes", 0}, {"sha256", std::string(64, 'a')}});
    nonAscii.at("files").asArray().push_back(
        Json{{"path", "\xC3\xA4/X"}, {"bytes", 0}, {"sha256", std::string(64, 'a')}});
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(nonAscii, "1.4.0"); }), "Invalid or duplicate runtime entry");
}

// Paths of 512 bytes, each under a folder of its own, as many as fit the largest manifest a
// package may carry: millions of distinct folders, which must not cost memory by the folder.
TEST(RuntimeManifest, LargestDeepManifestParsesInLittleMemory) {
    constexpr std::size_t kManifestLimit = 8388608;
    const std::string digest(64, 'a');
    Json::Array files;
    for (const std::string& required : requiredRuntimeFiles()) {
        files.push_back(Json{{"bytes", 1}, {"path", required}, {"sha256", digest}});
    }
    std::string deep;
    while (deep.size() + 4 <= 512) {
        deep += "/a";
    }
    auto entry = [&](std::size_t n) {
        // Six digits, 504 characters of deep and "/f" make 512. Such a path has 253 slashes and as
        // many folders: the number and 252 nested ones. Because the number leads, no two entries
        // share a folder.
        std::string top = std::to_string(100000 + n);
        return Json{{"bytes", 0}, {"path", top + deep.substr(0, 512 - top.size() - 2) + "/f"}, {"sha256", digest}};
    };
    const std::size_t base =
        Json{{"files", files}, {"format", "korvel-runtime-v1"}, {"version", "1.4.0"}}.dump().size();
    const std::size_t deepEntries = (kManifestLimit - base) / (entry(0).dump().size() + 1);
    for (std::size_t n = 0; n < deepEntries; ++n) {
        files.push_back(entry(n));
    }
    const std::string path = entry(0).at("path").asString();
    ASSERT_EQ(path.size(), 512u);
    // The extra one is shaders, from the required files.
    const std::size_t expectedFolders =
        deepEntries * static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) + 1;
    const std::string text =
        Json{{"files", std::move(files)}, {"format", "korvel-runtime-v1"}, {"version", "1.4.0"}}.dump();
    ASSERT_LE(text.size(), kManifestLimit);
    ASSERT_GT(text.size() + entry(0).dump().size() + 1, kManifestLimit);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child because a lowered hard limit could not be raised again for the
        // remaining tests. Some 3.4 million folders in 256 MiB leave under 80 bytes for each, far
        // less than their paths take.
        const rlimit limit{256u << 20, 256u << 20};
        int code = setrlimit(RLIMIT_AS, &limit) == 0 ? 0 : 4;
        try {
            const RuntimeManifest manifest = parseRuntimeManifest(Json::parse(text), "1.4.0");
            std::size_t folders = 0;
            manifest.folders.forEach([&folders](std::string_view) { ++folders; });
            code = code != 0 ? code : folders == expectedFolders ? 0 : 3;
        } catch (const std::bad_alloc&) {
            code = 1;
        } catch (...) {
            code = 2;
        }
        // Skips the exit handlers and stream flushing that the child inherited from the test
        // process.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: out of memory, 2: failed, 3: wrong folders, 4: no limit";
}

}  // namespace
}  // namespace hub

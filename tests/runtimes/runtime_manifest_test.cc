#include "runtimes/runtime_manifest.h"

#include <gtest/gtest.h>

#include "tests/support/failure.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

TEST(RuntimeManifest, EntryCountAndRequiredFiles) {
    auto manifestWith = [](std::size_t entries) {
        Json::Array files;
        for (const std::string& required : requiredRuntimeFiles()) {
            files.push_back(Json{{"path", required}, {"bytes", 1}, {"sha256", std::string(64, 'a')}});
        }
        while (files.size() < entries) {
            files.push_back(
                Json{{"path", "f/" + std::to_string(files.size())}, {"bytes", 0}, {"sha256", std::string(64, 'a')}});
        }
        return Json{{"files", std::move(files)}, {"format", "korvel-runtime-v1"}, {"version", "1.4.0"}};
    };
    const RuntimeManifest full = parseRuntimeManifest(manifestWith(65536), "1.4.0");
    EXPECT_EQ(full.files.size(), 65536u);
    EXPECT_EQ(full.totalBytes, 7u);
    EXPECT_EQ(full.folders, (std::set<fs::path>{"f", "shaders"}));
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(manifestWith(65537), "1.4.0"); }),
              "Incorrect runtime package or version");
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(manifestWith(7), "1.4"); }), "Incorrect runtime package or version");
    EXPECT_EQ(failureOf([&] {
                  parseRuntimeManifest(Json{{"format", "korvel-runtime-v1"}, {"version", "1.4.0"}}, "1.4.0");
              }),
              "Missing JSON property 'files'");

    Json tooLarge = manifestWith(7);
    tooLarge.at("files").asArray()[0].member("bytes") = std::int64_t{17179869184 - 6};
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(tooLarge, "1.4.0"); }), kNoFailure);
    tooLarge.at("files").asArray()[0].member("bytes") = std::int64_t{17179869184 - 5};
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(tooLarge, "1.4.0"); }), "Invalid or duplicate runtime entry");

    Json nonAscii = manifestWith(7);
    nonAscii.at("files").asArray().push_back(
        Json{{"path", "\xC3\x84/x"}, {"bytes", 0}, {"sha256", std::string(64, 'a')}});
    nonAscii.at("files").asArray().push_back(
        Json{{"path", "\xC3\xA4/X"}, {"bytes", 0}, {"sha256", std::string(64, 'a')}});
    EXPECT_EQ(failureOf([&] { parseRuntimeManifest(nonAscii, "1.4.0"); }), "Invalid or duplicate runtime entry");
}

}  // namespace
}  // namespace hub

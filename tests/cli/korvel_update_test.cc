/*
 * Runs korvel commands and checks the text they print, the errors they give and their exit codes.
 * Each test first calls offer, which builds packages under a folder and stores their catalog as
 * the feed; the commands run afterwards find their releases through that stored setting. Setting
 * an empty feed turns updates off.
 */
#include <gtest/gtest.h>

#include "core/format_size.h"
#include "core/hub.h"
#include "tests/cli/korvel_folder.h"
#include "tests/support/package_fixture.h"

namespace korvel::testing {
namespace {

class KorvelUpdateTest : public KorvelFolder {
protected:
    // Releases in a catalog under the folder, chosen as the catalog in force.
    std::vector<hub::Release> offer(const std::string& folder, Json::Array packages) {
        const std::filesystem::path catalog = root / folder / "catalog.json";
        std::vector<hub::Release> releases = buildPackages(catalog, std::move(packages));
        // The Hub is a temporary that ends with this statement, so the commands learn of the
        // catalog from what setFeed stored, not from this object.
        hub::Hub(program, storage).setFeed(catalog.string());
        return releases;
    }
};

TEST_F(KorvelUpdateTest, UpdateAndInstallWithoutAVersionInstallTheNewestRelease) {
    const hub::Release newest = offer("cat", {Json{{"version", "1.3.0"}}, Json{{"version", "1.4.0"}}}).at(1);
    const KorvelRun check = run({"update", "--check"});
    EXPECT_EQ(check.output, "Available: 1.4.0 | stable | " + hub::formatSize(newest.bytes) + "\n");
    EXPECT_EQ(check.errors, "");
    EXPECT_EQ(check.exitCode, 0);

    const KorvelRun install = run({"install"});
    EXPECT_EQ(install.output, "Installed 1.4.0.\n");
    EXPECT_EQ(install.exitCode, 0);
    EXPECT_EQ(run({"update"}).output, "No update available on stable.\n");
    EXPECT_EQ(run({"update", "--channel", "preview"}).output, "No update available on preview.\n");
}

TEST_F(KorvelUpdateTest, MalformedUpdatesAreRefusedWithTheirExitCodes) {
    offer("cat", {Json{{"version", "1.4.0"}}});
    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
        int exitCode;
    };
    const std::string help = ". Run 'korvel help' for usage.\n";
    // A command line of the wrong shape exits with 2 and the usage hint; an unknown channel name
    // is well formed and exits with 1 without it. An option after --channel counts as a missing
    // value, not as a channel called --check.
    const Case cases[] = {
        {{"update", "1.4.0"}, "korvel: Missing or unexpected argument" + help, 2},
        {{"update", "--channel"}, "korvel: Expected a value for --channel" + help, 2},
        {{"update", "--channel", "--check"}, "korvel: Expected a value for --channel" + help, 2},
        {{"update", "--channel", "nightly"}, "korvel: Expected a stable or preview release channel\n", 1},
    };
    for (const Case& test : cases) {
        const KorvelRun result = run(test.arguments);
        EXPECT_EQ(result.errors, test.errors) << test.arguments.back();
        EXPECT_EQ(result.exitCode, test.exitCode) << test.arguments.back();
        EXPECT_EQ(result.output, "");
    }
    hub::Hub(program, storage).setFeed("");
    EXPECT_EQ(run({"update"}).errors,
              "korvel: Updates are disabled. Choose a catalog in Settings or run korvel feed --default\n");
}

TEST_F(KorvelUpdateTest, AFailedInstallNamesThePackagePathWithoutItsControlBytes) {
    const std::string folder = "cat\x1B]0;owned\x07";
    offer(folder, {Json{{"version", "1.4.0"}}});
    // The catalog still offers 1.4.0 but its package is gone, so the update fails with a message
    // that names the path.
    std::filesystem::remove_all(root / folder / "packages");
    const KorvelRun result = run({"update"});
    EXPECT_EQ(result.exitCode, 1) << result.errors;
    EXPECT_EQ(result.errors.find('\x1B'), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find('\x07'), std::string::npos) << result.errors;
    // The doubled backslashes expect the bytes spelled out as visible text, such as the four
    // characters \x1B.
    EXPECT_NE(result.errors.find("cat\\x1B]0;owned\\x07"), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace korvel::testing

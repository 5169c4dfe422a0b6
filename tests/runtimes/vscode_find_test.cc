/*
 * Checks how `findCode` and `findCli` locate an editor installation, using a fake one built under
 * `root`. `SetUp` leaves PATH pointing at a link into that installation, so a lookup succeeds by
 * default. The tests then change the environment or the files and compare the path found, or the
 * exact error text.
 */
#include "runtimes/vscode_find.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/runtimes/integration_home.h"
#include "tests/support/failure.h"

namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;

constexpr const char* kCli = "resources/app/out/cli.js";

// An installation laid out as VS Code's: the program, bin/code calling it, and cli.js; its bin
// folder is reached from PATH through a link, as packages install it.
class VsCodeFind : public korvel::testing::IntegrationHome {
protected:
    void SetUp() override {
        IntegrationHome::SetUp();
        installation = root / "share" / "code";
        writeExecutable(installation / "code");
        makeVsCodeLayout(installation);
        fs::create_directories(root / "usr-bin");
        // The link is to the script itself, so the lookup has to resolve it: `usr-bin/code`
        // becomes `share/code/bin/code`, and the program is then `code` one folder above `bin`.
        fs::create_symlink(installation / "bin" / "code", root / "usr-bin" / "code");
        ::setenv("PATH", (root / "usr-bin").c_str(), 1);
    }

    static std::string failure() {
        try {
            studio::vscode::findCode();
        } catch (const studio::vscode::Unavailable& error) {
            return error.what();
        } catch (const std::exception& error) {
            // The prefix makes an error of another type fail the text comparison even when its
            // message is the expected one.
            return std::string("not Unavailable: ") + error.what();
        }
        return korvel::testing::kNoFailure;
    }

    fs::path installation;
};

TEST_F(VsCodeFind, PathGivesTheProgramAboveTheResolvedBinFolder) {
    EXPECT_EQ(studio::vscode::findCode(), installation / "code");
}

TEST_F(VsCodeFind, ChosenProgramMustBeAnExistingFileAndStopsTheSearch) {
    fs::create_directories(root / "folder");
    // PATH still leads to the installation here, so an error shows that a bad choice is reported
    // instead of falling back to the search.
    for (const std::string& chosen :
         {std::string("share/code/code"), (root / "missing").string(), (root / "folder").string()}) {
        ::setenv("KORVEL_VSCODE", chosen.c_str(), 1);
        EXPECT_EQ(failure(), "KORVEL_VSCODE must point to an installed code") << chosen;
    }
    writeText(root / "electron", "");
    ::setenv("KORVEL_VSCODE", (root / "electron").c_str(), 1);
    EXPECT_EQ(studio::vscode::findCode(), root / "electron");
}

TEST_F(VsCodeFind, PathEntriesThatDoNotLeadToAnInstallationAreSkipped) {
    writeExecutable(root / "loose" / "code");        // not in a bin folder
    writeText(root / "plain" / "bin" / "code", "");  // no execute bit
    writeExecutable(root / "plain" / "code");
    writeExecutable(root / "lonely" / "bin" / "code");  // no program above it
    const fs::path workingFolder = fs::current_path();
    // From this folder the relative entry `bin` would reach the real script, so the expected
    // failure shows that relative PATH entries are skipped.
    fs::current_path(installation);
    const std::string path = "bin:" + (root / "loose").string() + ":" + (root / "plain" / "bin").string() + ":" +
                             (root / "lonely" / "bin").string();
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(failure(), "VS Code not found. Set KORVEL_VSCODE to the full path of code.");
    ::setenv("PATH", (path + ":" + (root / "usr-bin").string()).c_str(), 1);
    EXPECT_EQ(studio::vscode::findCode(), installation / "code");
    fs::current_path(workingFolder);
}

TEST_F(VsCodeFind, ScriptBesideTheProgramWinsOverPerCommitFolders) {
    // Seven hex digits make a valid per-commit name, so this script loses only because one lies
    // beside the program.
    writeText(installation / "0123abc" / kCli, "");
    EXPECT_EQ(studio::vscode::findCli(installation), installation / kCli);
}

TEST_F(VsCodeFind, NewestPerCommitScriptWins) {
    // The script beside the program would win over every folder below.
    fs::remove(installation / kCli);
    const auto now = fs::file_time_type::clock::now();
    // Names of 7 to 40 hex digits in either case count. The three entries of age 0 are newest but
    // have 6 digits, a `g` and 41 digits, so the 10-second-old one wins over those of 50 and 100.
    const struct {
        const char* folder;
        int ageSeconds;
    } folders[] = {{"aaaaaaa", 100}, {"BBBBBBBBBB", 10}, {"0123456789abcdef0123456789abcdef01234567", 50},
                   {"abcdef", 0},    {"abcdefg", 0},     {"0123456789abcdef0123456789abcdef012345678", 0}};
    for (const auto& entry : folders) {
        writeText(installation / entry.folder / kCli, "");
        // Set after writing, which would itself renew the time.
        fs::last_write_time(installation / entry.folder / kCli, now - std::chrono::seconds(entry.ageSeconds));
    }
    EXPECT_EQ(studio::vscode::findCli(installation), installation / "BBBBBBBBBB" / kCli);
}

TEST_F(VsCodeFind, NoScriptAnywhereFails) {
    fs::remove(installation / kCli);
    // One folder has a script but too short a name, the other a valid name but no script.
    writeText(installation / "abcdef" / kCli, "");
    fs::create_directories(installation / "abcdef01");
    EXPECT_EQ(failureOf([&] { studio::vscode::findCli(installation); }),
              "No VS Code CLI. Use Extensions > Install from VSIX.");
    EXPECT_THROW(studio::vscode::findCli(root / "missing"), fs::filesystem_error);
}

TEST_F(VsCodeFind, EnvironmentValueIsEmptyWhenAbsent) {
    ::setenv("KORVEL_VSCODE", "/x", 1);
    EXPECT_EQ(studio::vscode::environmentValue("KORVEL_VSCODE"), "/x");
    ::unsetenv("KORVEL_VSCODE");
    EXPECT_EQ(studio::vscode::environmentValue("KORVEL_VSCODE"), "");
}

}  // namespace

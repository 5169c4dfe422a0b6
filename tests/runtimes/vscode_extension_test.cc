/*
 * Tests studio::vscode against a fake VS Code that is steered by files in its folder:
 * extensions.txt is the list it reports, faults.json makes a command misbehave, and calls.log
 * records the commands it received. The status tests turn such a list into a state from 0 to 4.
 * The install tests follow the sequence of listing, installing, listing again and saving the
 * launcher setting. That setting may change only once a suitable version is listed, so failed
 * installs must leave it alone.
 */
#include "runtimes/vscode_extension.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"
#include "runtimes/vscode_find.h"
#include "runtimes/vscode_launcher.h"
#include "runtimes/vscode_run.h"
#include "tests/runtimes/integration_home.h"
#include "tests/support/child_process.h"
#include "tests/support/failure.h"

// POSIX leaves this declaration to the program. One test sets the pointer to null for a moment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using korvel::testing::failureOf;

// One listing as it appears in calls.log, line end included, so expected logs can be put together
// from it.
constexpr const char* kList = "--list-extensions --show-versions\n";

// The fake VS Code in root/vscode with its real layout, chosen through KORVEL_VSCODE, and a hub
// installed under root/install that ships the extension's package.
class VsCodeExtension : public korvel::testing::IntegrationHome {
protected:
    void SetUp() override {
        IntegrationHome::SetUp();
        installation = root / "vscode";
        fs::create_directories(installation);
        fs::create_symlink(korvel::testing::toolPath("fake_vscode"), installation / "code");
        makeVsCodeLayout(installation);
        ::setenv("KORVEL_VSCODE", (installation / "code").c_str(), 1);
        installRoot = root / "install";
        package = makeInstallation(installRoot) / "korvel-logic.vsix";
        // The contents of the package are the version that the fake installs from it; a later test
        // writes 0.4.1 here to get an outdated one.
        writeText(package, "0.4.2");
        setting = root / "data" / "Korvel" / "VSCodeLauncher.txt";
    }

    // Sets the whole list, not one more entry. The text is passed on as it is, so the cases decide
    // about line ends.
    void listed(const std::string& text) const { writeText(installation / "extensions.txt", text); }

    // The file is written with this one command, so a new fault replaces the previous one. Faults
    // last until the file is removed.
    void fault(const std::string& command, const std::string& kind) const {
        writeText(installation / "faults.json", korvel::Json{{command, kind}}.dump());
    }

    // PATH holds only a link to the installation's bin/code, as packages install it.
    void putOnPath() const {
        fs::create_directories(root / "usr-bin");
        fs::create_symlink(installation / "bin" / "code", root / "usr-bin" / "code");
        ::setenv("PATH", (root / "usr-bin").c_str(), 1);
    }

    std::string calls() const { return readText(installation / "calls.log"); }

    fs::path installation;
    fs::path installRoot;
    fs::path package;
    fs::path setting;
};

TEST_F(VsCodeExtension, ListedVersionsGiveTheState) {
    // State 2 means not listed, 3 older than 0.4.2, and 4 that version or a newer one. The name is
    // matched in any case, CRLF and a missing last line end are accepted, and of two entries the
    // higher version wins in either order. A pre-release ranks below its release, so 0.4.2-beta.1
    // gives 3.
    const struct {
        const char* list;
        int state;
        const char* version;
    } cases[] = {
        {"", 2, ""},
        {"ms-python.python@2024.1.0\nvorblend.other@1.0.0\n", 2, ""},
        {"VorBlend.Korvel-Logic@0.4.1\r\n", 3, "0.4.1"},
        {"vorblend.korvel-logic@0.4.2", 4, "0.4.2"},
        {"vorblend.korvel-logic@0.4.1\nvorblend.korvel-logic@0.4.3\n", 4, "0.4.3"},
        {"vorblend.korvel-logic@0.4.3\nvorblend.korvel-logic@0.4.1\n", 4, "0.4.3"},
        {"vorblend.korvel-logic@0.4.2-beta.1\n", 3, "0.4.2-beta.1"},
        {"a@1\n\nvorblend.korvel-logic@1.0.0\r\nz\n", 4, "1.0.0"},
    };
    for (const auto& c : cases) {
        listed(c.list);
        const studio::vscode::Status status = studio::vscode::status();
        EXPECT_EQ(status.state, c.state) << c.list;
        EXPECT_EQ(status.version, c.version) << c.list;
    }
}

TEST_F(VsCodeExtension, UnreadableVersionsFailTheCheck) {
    // The extension is listed, but its version is absent, lacks its third number, ends in an empty
    // pre-release part or carries build metadata. The last list shows that one bad entry fails the
    // check even after a good one.
    for (const char* list : {"vorblend.korvel-logic\n", "vorblend.korvel-logic@0.4.\n", "vorblend.korvel-logic@0.4\n",
                             "vorblend.korvel-logic@0.4.2-rc.\n", "vorblend.korvel-logic@0.4.2+build\n",
                             "vorblend.korvel-logic@0.4.2\nvorblend.korvel-logic@latest\n"}) {
        listed(list);
        EXPECT_EQ(failureOf([&] { studio::vscode::extensionStatus(installation / "code"); }),
                  "Cannot determine the installed Korvel extension version")
            << list;
        // extensionStatus throws, while status turns the same failure into state 1 with no
        // version.
        const studio::vscode::Status status = studio::vscode::status();
        EXPECT_EQ(status.state, 1) << list;
        EXPECT_EQ(status.version, "") << list;
    }
}

TEST_F(VsCodeExtension, ScriptRunsUnderNodeModeWhateverTheCallerSet) {
    ::setenv("ELECTRON_RUN_AS_NODE", "0", 1);
    ::setenv("VSCODE_DEV", "1", 1);
    ::setenv("KORVEL_TEST_KEPT", "yes", 1);
    listed("vorblend.korvel-logic@0.4.2\n");
    // The caller's environment says 0 for node mode, so reaching state 4 shows that the script was
    // run with a corrected one.
    EXPECT_EQ(studio::vscode::status().state, 4);
    const std::vector<std::string> block = studio::vscode::environment();
    EXPECT_TRUE(std::is_sorted(block.begin(), block.end()));
    // Exactly one entry is needed: if the caller's 0 stayed beside the 1, the outcome would depend
    // on which of them the child finds first.
    EXPECT_EQ(std::count(block.begin(), block.end(), "ELECTRON_RUN_AS_NODE=1"), 1);
    EXPECT_EQ(std::count_if(block.begin(), block.end(),
                            [](const std::string& entry) {
                                return entry.starts_with("VSCODE_DEV=") || entry.starts_with("ELECTRON_RUN_AS_NODE=0");
                            }),
              0);
    EXPECT_EQ(std::count(block.begin(), block.end(), "KORVEL_TEST_KEPT=yes"), 1);
    ::unsetenv("KORVEL_TEST_KEPT");
}

TEST_F(VsCodeExtension, ProgramWithoutAnEnvironmentCannotRunTheScript) {
    char** const saved = environ;
    environ = nullptr;
    const std::string failure = failureOf([] { studio::vscode::environment(); });
    // Put back before anything is checked, because the rest of the process, later setenv calls
    // included, relies on it.
    environ = saved;
    EXPECT_EQ(failure, "Cannot read the process environment");
}

TEST_F(VsCodeExtension, MissingVsCodeIsStateZero) {
    putOnPath();
    ::setenv("KORVEL_VSCODE", "vscode/code", 1);
    // A relative choice is not accepted, and it does not fall back to PATH either, where a working
    // link is waiting.
    EXPECT_EQ(studio::vscode::status().state, 0);
    ::unsetenv("KORVEL_VSCODE");
    ::setenv("PATH", (root / "nowhere").c_str(), 1);
    EXPECT_EQ(studio::vscode::status().state, 0);
    // status can express a missing VS Code as a state, but an install cannot go on without it and
    // throws a type of its own that callers can tell from other failures.
    EXPECT_THROW(studio::vscode::installExtension(package), studio::vscode::Unavailable);
}

TEST_F(VsCodeExtension, FoundThroughPathWhenNotChosen) {
    ::unsetenv("KORVEL_VSCODE");
    putOnPath();
    // An older version is listed on purpose: state 3 can only come from this list, so it proves
    // that the fake was reached through the link.
    listed("vorblend.korvel-logic@0.4.1\n");
    EXPECT_EQ(studio::vscode::status().state, 3);
}

TEST_F(VsCodeExtension, FailingOrOversizedListIsAFailedCheck) {
    for (const char* kind : {"fail", "oversized"}) {
        fault("list", kind);
        EXPECT_EQ(failureOf([&] { studio::vscode::extensionStatus(installation / "code"); }),
                  "Cannot read integration settings")
            << kind;
        EXPECT_EQ(studio::vscode::status().state, 1) << kind;
    }
    // VS Code itself is still found without its script, so the result is a failed check, 1, and
    // not 0. The fault file is removed as well, to leave the missing script as the only cause.
    fs::remove(installation / "resources/app/out/cli.js");
    fs::remove(installation / "faults.json");
    EXPECT_EQ(studio::vscode::status().state, 1);
}

TEST_F(VsCodeExtension, InstallAddsTheShippedVersionAndSavesTheLauncher) {
    listed("vorblend.korvel-logic@0.4.1\n");
    const studio::vscode::Status status = studio::vscode::installExtension(package);
    EXPECT_EQ(status.state, 4);
    EXPECT_EQ(status.version, "0.4.2");
    // The second listing confirms the install; the returned status is that of the new version and
    // not of the 0.4.1 listed at first.
    EXPECT_EQ(calls(), std::string(kList) + "--install-extension " + package.string() + "\n" + kList);
    // The launcher is derived from the place of the package: it is the korvel program of the same
    // installation. The file holds the bare path without a line end.
    EXPECT_EQ(readText(setting), (installRoot / "korvel").string());
    EXPECT_EQ(studio::vscode::launcherSettingPath(), setting);
}

TEST_F(VsCodeExtension, CurrentExtensionIsNotInstalledAgainButTheLauncherIsSaved) {
    // 0.5.0 is newer than the shipped 0.4.2, so a single listing is enough and nothing is
    // downgraded. The launcher is still updated, as the old one may belong to another
    // installation.
    listed("vorblend.korvel-logic@0.5.0\n");
    writeText(setting, "/old/korvel");
    EXPECT_EQ(studio::vscode::installExtension(package).version, "0.5.0");
    EXPECT_EQ(calls(), kList);
    EXPECT_EQ(readText(setting), (installRoot / "korvel").string());
}

TEST_F(VsCodeExtension, FailedInstallsKeepTheLauncherSetting) {
    writeText(setting, "/old/korvel");
    // Here the install command reports no error, yet the list stays without the extension, so only
    // the second listing reveals the failure. With "fail" the command itself fails and the message
    // differs.
    fault("install", "noop");
    EXPECT_EQ(failureOf([&] { studio::vscode::installExtension(package); }),
              "VS Code did not install the requested Korvel extension");
    fault("install", "fail");
    EXPECT_EQ(failureOf([&] { studio::vscode::installExtension(package); }), "Cannot read integration settings");
    // The fake now installs without a fault, but 0.4.1 is below the wanted 0.4.2 and so does not
    // count as success.
    writeText(package, "0.4.1");
    fs::remove(installation / "faults.json");
    EXPECT_EQ(failureOf([&] { studio::vscode::installExtension(package); }),
              "VS Code did not install the requested Korvel extension");
    fs::remove(package);
    fs::create_directories(package);
    // A folder in place of the package, and a file in place of its folder, are both no package.
    for (const fs::path& missing : {package, setting / "korvel-logic.vsix"}) {
        EXPECT_EQ(failureOf([&] { studio::vscode::installExtension(missing); }),
                  "Missing korvel-logic.vsix in the Korvel Hub installation");
    }
    // Checked once at the end, as a change by any of the failures above would still show here.
    EXPECT_EQ(readText(setting), "/old/korvel");
}

TEST_F(VsCodeExtension, LauncherIsSavedOnlyWhereThereIsAFolderAndALauncher) {
    listed("vorblend.korvel-logic@0.4.2\n");
    const fs::path loose = root / "loose" / "korvel-logic.vsix";  // not in an installation
    writeText(loose, "0.4.2");
    // A package outside an installation has no launcher to save, but the extension itself is fine,
    // so the call succeeds and only the setting is left out.
    EXPECT_EQ(studio::vscode::installExtension(loose).state, 4);
    EXPECT_FALSE(fs::exists(setting));
    ::setenv("XDG_DATA_HOME", "data", 1);
    ::unsetenv("HOME");
    // A relative XDG_DATA_HOME is not used, and without HOME there is no default to fall back on.
    // The setting then has no place, which launcherSettingPath reports as an empty path, and the
    // install still succeeds.
    EXPECT_EQ(studio::vscode::installExtension(package).state, 4);
    EXPECT_FALSE(fs::exists(setting));
    EXPECT_EQ(studio::vscode::launcherSettingPath(), fs::path());
}

TEST_F(VsCodeExtension, SettingThatCannotBeReplacedFailsAndStays) {
    // Writing a file below the setting's path turns that path into a folder with contents, which a
    // file cannot replace by renaming.
    writeText(setting / "kept", "");
    EXPECT_EQ(failureOf([&] { studio::vscode::saveLauncher(installRoot / "korvel"); }),
              "Cannot save Korvel launcher settings");
    EXPECT_TRUE(fs::exists(setting / "kept"));
    // The one entry is the folder itself, so the failed save left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(setting.parent_path()), fs::directory_iterator()), 1);
}

// The time-outs are fixed (15 s to list, 90 s to install), so each is a test of its own.
TEST_F(VsCodeExtension, LateListIsAFailedCheck) {
    fault("list", "slow");
    EXPECT_EQ(failureOf([&] { studio::vscode::extensionStatus(installation / "code"); }),
              "Integration command timed out");
}

TEST_F(VsCodeExtension, LateInstallFailsAndKeepsTheLauncherSetting) {
    writeText(setting, "/old/korvel");
    fault("install", "slow");
    EXPECT_EQ(failureOf([&] { studio::vscode::installExtension(package); }), "Integration command timed out");
    EXPECT_EQ(readText(setting), "/old/korvel");
    // The log ends with the install: after a time-out there is no second listing, and the launcher
    // is not saved.
    EXPECT_EQ(calls(), std::string(kList) + "--install-extension " + package.string() + "\n");
}

}  // namespace

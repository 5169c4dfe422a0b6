// The Settings page's Codex and VS Code rows against the fake codex and the fake VS Code: the
// checks, and the jobs their buttons start.
#include <stdlib.h>

#include <fstream>

#include "core/json.h"
#include "tests/gui/settings_page.h"
#include "tests/support/child_process.h"

namespace hub::testing {
namespace {

namespace fs = std::filesystem;

// A hub installed under root/install with the extension's package, the fake codex on PATH and
// the fake VS Code chosen through KORVEL_VSCODE.
class Integrations : public SettingsPage {
protected:
    // Builds the installation on disk first and then points the hub at it. PATH is replaced, not
    // extended, so a codex installed on the machine cannot be found.
    void SetUp() override {
        SettingsPage::SetUp();
        // A fatal failure in the base ends only the base's SetUp, so it is checked here before its
        // members are used.
        if (HasFatalFailure()) return;
        savedPath = ::getenv("PATH") ? ::getenv("PATH") : "";
        const fs::path install = root / "install";
        writeExecutable(install / "korvel");
        writeExecutable(install / "KorvelHub");
        writeText(install / "current.txt", "1.0.0");
        const fs::path program = install / "versions" / "1.0.0";
        writeExecutable(program / "KorvelMcp");
        // The text of the package is the version that the row shows once the extension is
        // installed.
        writeText(program / "korvel-logic.vsix", "0.4.2");
        agent = root / "agent";
        fs::create_directories(agent);
        fs::create_symlink(korvel::testing::toolPath("fake_codex"), agent / "codex");
        ::setenv("PATH", agent.c_str(), 1);
        code = root / "vscode";
        fs::create_directories(code);
        fs::create_symlink(korvel::testing::toolPath("fake_vscode"), code / "code");
        writeText(code / "resources/app/out/cli.js", "// command line\n");
        ::setenv("KORVEL_VSCODE", (code / "code").c_str(), 1);
        *hub = Hub(program, storage);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        ::unsetenv("KORVEL_VSCODE");
        // The environment belongs to the whole process, so it is put back before the base is torn
        // down, or later tests would run with the fakes.
        SettingsPage::TearDown();
    }
    static void writeExecutable(const fs::path& path) {
        writeText(path, "#!/bin/sh\nexit 0\n");
        fs::permissions(path, fs::perms(0755));
    }
    // Waits for the checks started, and takes their results as the frame would.
    void finishChecks() {
        // A check may have started one task or both, and waiting on an invalid future is
        // undefined. Waiting leaves the result in place for the polls below.
        if (view->codexTask.valid()) view->codexTask.wait();
        if (view->vscodeTask.valid()) view->vscodeTask.wait();
        view->pollIntResult();
        view->pollStatusResult();
    }
    void finishJob() {
        // Fails here if the press started no job, before the wait would touch an invalid future.
        ASSERT_TRUE(view->workTask.valid());
        view->workTask.wait();
        view->pollWork();
    }

    std::string savedPath;
    fs::path agent;
    fs::path code;
};

// Goes from state 1, not connected, to 2, connected, and back. No second check is started: the
// state comes with the finished job.
TEST_F(Integrations, ConnectingCodexRunsItsJobAndReadsConnected) {
    view->checkIntegrations(0);
    EXPECT_TRUE(view->integrationsChecked);
    finishChecks();
    EXPECT_EQ(rowTexts(kCodexRow), (std::vector<std::string>{"Codex MCP", "Connect"}));
    pressControl(kCodexRow);
    EXPECT_EQ(view->busyLabel, "Connecting Codex");
    finishJob();
    EXPECT_EQ(view->codexState, 2);
    EXPECT_EQ(view->status, "Codex settings updated.");
    EXPECT_NE(readText(agent / "codex-servers.json").find("korvel"), std::string::npos);
    EXPECT_EQ(rowTexts(kCodexRow).at(1), "Disconnect");
    pressControl(kCodexRow);
    EXPECT_EQ(view->busyLabel, "Disconnecting Codex");
    finishJob();
    EXPECT_EQ(view->codexState, 1);
}

// Kind 2 starts the VS Code check alone and kind 1 the Codex check alone. The futures are examined
// before finishChecks, since taking a result would empty them as well.
TEST_F(Integrations, EachKindChecksItsOwnIntegration) {
    writeText(code / "extensions.txt", "vorblend.korvel-logic@0.4.1\n");
    view->checkIntegrations(2);
    EXPECT_FALSE(view->codexTask.valid());
    finishChecks();
    // State 3 is an older extension: 0.4.1 is installed and the package holds 0.4.2.
    EXPECT_EQ(view->vscodeState, 3);
    ::setenv("PATH", root.c_str(), 1);
    // PATH now names a folder without a codex, which gives state 6 and a text in place of the
    // button's label.
    view->checkIntegrations(1);
    EXPECT_FALSE(view->vscodeTask.valid());
    finishChecks();
    EXPECT_EQ(view->codexState, 6);
    EXPECT_EQ(rowTexts(kCodexRow).at(1), "Codex CLI unavailable");
}

// With no extensions.txt nothing is installed, which is state 2; state 4 means that the packaged
// version is in place.
TEST_F(Integrations, InstallingTheExtensionShowsTheInstalledVersion) {
    view->checkIntegrations(2);
    finishChecks();
    ASSERT_EQ(view->vscodeState, 2);
    pressControl(kVscodeRow);
    EXPECT_EQ(view->busyLabel, "Installing Korvel for VS Code");
    finishJob();
    EXPECT_EQ(view->vscodeState, 4);
    EXPECT_EQ(view->vscodeVersion, "0.4.2");
    EXPECT_EQ(rowTexts(kVscodeRow), (std::vector<std::string>{"VS Code", "Installed 0.4.2"}));
}

// The same job as a first install, but started from state 3 and announced as an update.
TEST_F(Integrations, AnOlderExtensionIsUpdated) {
    writeText(code / "extensions.txt", "vorblend.korvel-logic@0.4.1\n");
    view->checkIntegrations(2);
    finishChecks();
    pressControl(kVscodeRow);
    EXPECT_EQ(view->busyLabel, "Updating Korvel for VS Code");
    finishJob();
    EXPECT_EQ(view->vscodeState, 4);
}

}  // namespace
}  // namespace hub::testing

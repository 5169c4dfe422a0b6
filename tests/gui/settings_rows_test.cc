// The Settings rows per state: the hub's update state, the storage folder, the Cloud server,
// the release catalog and the two integrations, as the page paints them.
#include <stdlib.h>

#include <future>
#include <optional>

#include "cloud/endpoint.h"
#include "core/hub_home.h"
#include "tests/gui/settings_page.h"

namespace hub::testing {
namespace {

using Texts = std::vector<std::string>;

// The View's fields are set by hand and the row is painted once per case, so no feed is fetched
// and no update runs. A case must give all the inputs, because hub and view are shared by the
// whole loop and would otherwise carry values over.
TEST_F(SettingsPage, TheHubRowShowsTheVersionAndWhatTheUpdateCanDo) {
    const struct {
        bool selfUpdate;
        const char* feed;  // nullptr: the official catalog
        // An error from a finished check takes the place of the catalog notes and turns the
        // control into "Retry".
        const char* error;
        const char* newer;
        // checked becomes checkedHome, while checking and updating become unfinished futures.
        // downloaded splits the update in two: with updating set, false reads "Downloading…" and
        // true reads "Installing…".
        bool checked, checking, updating, downloaded;
        const char* detail;
        const char* control;
    } cases[] = {
        {false, nullptr, "", "", false, false, false, false, "0.4.7  ·  Portable build", "Check for updates"},
        {true, "https://example.com/c.json", "", "", false, false, false, false,
         "0.4.7  ·  Requires the official catalog", "Check for updates"},
        {true, "", "", "", false, false, false, false, "0.4.7  ·  Requires the official catalog", "Check for updates"},
        {true, nullptr, "Check failed", "", true, false, false, false, "0.4.7  ·  Check failed", "Retry"},
        {true, nullptr, "", "0.5.0", true, false, false, false, "0.4.7  →  0.5.0", "Update"},
        {true, nullptr, "", "", true, false, false, false, "0.4.7  ·  Up to date", "Check for updates"},
        {true, nullptr, "", "", true, true, false, false, "0.4.7", "Checking…"},
        {true, nullptr, "", "", false, false, false, false, "0.4.7", "Check for updates"},
        {true, nullptr, "", "0.5.0", true, false, true, false, "0.4.7  →  0.5.0", "Downloading…"},
        {true, nullptr, "", "0.5.0", true, false, true, true, "0.4.7  →  0.5.0", "Installing…"},
    };
    for (const auto& c : cases) {
        // Null and "" are different cases: null goes back to the official catalog, while "" is
        // stored as a feed of its own and, like the example.com address, leaves the row asking for
        // the official catalog.
        if (c.feed == nullptr) {
            hub->resetFeed();
        } else {
            hub->setFeed(c.feed);
        }
        view->canSelfUpdate = c.selfUpdate;
        view->updateError = c.error;
        // Without this the 0.5.0 of the "Update" case would still be there in the next one, which
        // expects "Up to date".
        view->newerHub.reset();
        if (*c.newer != '\0') {
            view->newerHub = Release{};
            view->newerHub->version = c.newer;
        }
        // The row says "Up to date" when the checked folder is the current storage folder. An
        // empty path stands for no check yet, and the detail is then the bare version.
        view->checkedHome = c.checked ? storage : std::filesystem::path();
        // Neither promise is ever fulfilled, so a future taken from it stays unready and the row
        // sees a task that is still running. A default-made future has no shared state and reads
        // as no task.
        std::promise<std::optional<Release>> check;
        std::promise<std::filesystem::path> update;
        view->updateCheckTask = c.checking ? check.get_future() : std::future<std::optional<Release>>();
        view->updateTask = c.updating ? update.get_future() : std::future<std::filesystem::path>();
        view->downloaded = c.downloaded;
        EXPECT_EQ(rowTexts(kHubRow), (Texts{"Korvel Hub", c.detail, c.control})) << c.detail << " " << c.control;
        // Drop the futures while their promises still live. A promise destroyed first would make
        // its future ready with a broken_promise error, and the View would then hold a task that
        // looks finished and failed.
        view->updateCheckTask = {};
        view->updateTask = {};
    }
}

TEST_F(SettingsPage, OnlyTheUpdateButtonIsPrimaryAndADisabledControlIsMuted) {
    view->canSelfUpdate = false;
    // Called for its painting: the search below goes through the texts it leaves in drawn, where
    // the colours are, and the returned strings are not needed.
    rowTexts(kHubRow);
    const auto control = std::find_if(drawn.begin(), drawn.end(), [](const auto& t) { return t.text == "Check for updates"; });
    // Fatal, since the next line dereferences the iterator.
    ASSERT_NE(control, drawn.end());
    EXPECT_EQ(control->colour, view->muted);
    // A press on a disabled control queues nothing.
    pressControl(kHubRow);
    // A press on a live control leaves its action in pending until runPending() runs it, so an
    // empty pending shows that the press was ignored.
    EXPECT_FALSE(view->pending);
}

TEST_F(SettingsPage, TheStorageRowOffersTheFolderChoicesThatApply) {
    // KORVEL_HUB_HOME is set by the fixture: the folder cannot be moved.
    EXPECT_EQ(rowTexts(kStorageRow), (Texts{"Hub storage", storage.string()}));
    ::unsetenv("KORVEL_HUB_HOME");
    // The fixture's folder is not the default one: both choices.
    EXPECT_EQ(rowTexts(kStorageRow), (Texts{"Hub storage", storage.string(), "Choose folder", "Use default"}));
    *hub = Hub(root / "program", defaultHubHome().string() + "//");
    // The Hub now stands on the default folder spelled with a trailing "//". It must still be
    // recognised as the default, so "Use default" is not offered.
    EXPECT_EQ(rowTexts(kStorageRow).at(2), "Choose folder");
    // Name, path and one choice. The at(2) above throws on a shorter row instead of reading past
    // its end.
    EXPECT_EQ(rowTexts(kStorageRow).size(), 3u);
}

TEST_F(SettingsPage, TheCloudServerRowIsFixedByTheEnvironment) {
    // KORVEL_CLOUD_URL is set by the fixture.
    EXPECT_EQ(rowTexts(kServerRow), (Texts{"Cloud server", view->server, "Environment"}));
    ::unsetenv("KORVEL_CLOUD_URL");
    // The View keeps the server it read earlier, so a change of the environment shows after a
    // reload.
    view->reload();
    const Texts own = rowTexts(kServerRow);
    EXPECT_EQ(own, (Texts{"Cloud server", korvel::cloud::serverUrl(), "Change"}));
    // envToken alone fixes the row as well, even though KORVEL_CLOUD_URL is no longer set.
    view->envToken = true;
    EXPECT_EQ(rowTexts(kServerRow).at(2), "Environment");
    view->envToken = false;
    // With no server to name, the row shows the reason in the same place, at index 1.
    view->server.clear();
    view->serverError = "Cannot read the Korvel Cloud server setting";
    EXPECT_EQ(rowTexts(kServerRow).at(1), "Cannot read the Korvel Cloud server setting");
}

TEST_F(SettingsPage, TheServerMenuOpensTheServerDialogAndRefusesAnEmptyAddress) {
    ::unsetenv("KORVEL_CLOUD_URL");
    view->reload();
    pressControl(kServerRow);
    // Fatal, because the lines below index both entries and run the first one's action.
    ASSERT_EQ(view->menu.size(), 2u);
    EXPECT_EQ(view->menu[0].label, "Server URL…");
    EXPECT_EQ(view->menu[1].label, "Use default");
    // The action is called directly instead of through a click, and it opens the dialog before it
    // returns.
    view->menu[0].action();
    ASSERT_TRUE(view->dialog);
    EXPECT_EQ(view->dialog->title, "Cloud server");
    EXPECT_EQ(view->dialog->label1, "Server URL");
    EXPECT_EQ(view->dialog->value1, view->server);
    try {
        // A refusal is thrown out of onConfirm, and the dialog stays usable: the same one takes a
        // valid address below.
        view->dialog->onConfirm("", "");
        FAIL() << "an empty address was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Enter a server URL");
    }
    view->dialog->onConfirm("http://127.0.0.1:4999", "");
    EXPECT_EQ(view->server, "http://127.0.0.1:4999");
    // The change must reach serverUrl() as well as the View's own copy, or the two would name
    // different servers.
    EXPECT_EQ(korvel::cloud::serverUrl(), "http://127.0.0.1:4999");
    EXPECT_EQ(view->status, "Cloud server updated.");
}

TEST_F(SettingsPage, TheServerCannotChangeDuringARefreshOrAgainstTheEnvironment) {
    try {
        // The fixture's KORVEL_CLOUD_URL is still set here, so this call meets the environment
        // check. It has to be unset before the refresh check below can be reached.
        view->setCloudServer("http://127.0.0.1:4999");
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cloud server is set by the environment");
    }
    ::unsetenv("KORVEL_CLOUD_URL");
    // Left unfulfilled, so the account refresh counts as running for the second attempt.
    std::promise<Profile> refresh;
    view->accountTask = refresh.get_future();
    try {
        view->setCloudServer("http://127.0.0.1:4999");
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Wait for the account refresh to finish");
    }
    view->accountTask = {};
    // Both refusals must come before anything is written, so no settings file may exist after
    // them.
    EXPECT_FALSE(std::filesystem::exists(korvel::cloud::settingsFile()));
}

TEST_F(SettingsPage, TheCatalogRowNamesTheCatalogInForce) {
    const struct {
        const char* feed;  // nullptr: reset to the official one
        const char* detail;
    } cases[] = {{nullptr, "Official"}, {"", "Disabled"}, {"https://example.com/c.json", "https://example.com/c.json"}};
    // The detail follows the stored feed: none gives "Official", an empty one "Disabled", and any
    // other is shown as it is.
    for (const auto& c : cases) {
        if (c.feed == nullptr) {
            hub->resetFeed();
        } else {
            hub->setFeed(c.feed);
        }
        EXPECT_EQ(rowTexts(kCatalogRow), (Texts{"Release catalog", c.detail, "Change"})) << c.detail;
    }
}

TEST_F(SettingsPage, TheIntegrationRowsFollowTheirStateAndPendingChecks) {
    const struct {
        // The two state numbers do not share a meaning: 0 is the unchecked state for codex,
        // whereas for vscode it is 1, and its 0 reads "VS Code not found".
        std::int32_t codex;
        std::int32_t vscode;
        const char* version;
        // A running check shows as "Checking…" just for an unchecked state. A known state keeps
        // its text: codex 5 still reads "Custom configuration" while its check runs.
        bool checking;
        Texts codexRow;
        Texts vscodeRow;
    } cases[] = {
        {0, 1, "", true, {"Codex MCP", "Checking…"}, {"VS Code", "Checking…"}},
        {0, 1, "", false, {"Codex MCP", "Retry check"}, {"VS Code", "Retry check"}},
        {1, 2, "", false, {"Codex MCP", "Connect"}, {"VS Code", "Install extension"}},
        {2, 3, "0.4.1", false, {"Codex MCP", "Disconnect"}, {"VS Code", "0.4.1", "Update extension"}},
        {3, 4, "0.4.2", false, {"Codex MCP", "Reconnect"}, {"VS Code", "Installed 0.4.2"}},
        {4, 0, "", false, {"Codex MCP", "Disabled in Codex"}, {"VS Code", "VS Code not found"}},
        {5, 4, "0.4.2", true, {"Codex MCP", "Custom configuration"}, {"VS Code", "Installed 0.4.2"}},
        {6, 2, "", true, {"Codex MCP", "Codex CLI unavailable"}, {"VS Code", "Install extension"}},
    };
    for (const auto& c : cases) {
        view->codexState = c.codex;
        view->vscodeState = c.vscode;
        view->vscodeVersion = c.version;
        std::promise<CodexStatus> codex;
        std::promise<VscodeState> vscode;
        view->codexTask = c.checking ? codex.get_future() : std::future<CodexStatus>();
        view->vscodeTask = c.checking ? vscode.get_future() : std::future<VscodeState>();
        EXPECT_EQ(rowTexts(kCodexRow), c.codexRow) << c.codex;
        EXPECT_EQ(rowTexts(kVscodeRow), c.vscodeRow) << c.vscode;
        // Emptied before the promises above go out of scope, so that no broken_promise result is
        // left in the View.
        view->codexTask = {};
        view->vscodeTask = {};
    }
}

TEST_F(SettingsPage, ControlsOfAPendingCheckDoNothing) {
    std::promise<CodexStatus> codex;
    std::promise<VscodeState> vscode;
    // States 1 and 2 normally offer "Connect" and "Install extension". The running checks are what
    // must make those controls dead here.
    view->codexState = 1;
    view->vscodeState = 2;
    view->codexTask = codex.get_future();
    view->vscodeTask = vscode.get_future();
    pressControl(kCodexRow);
    EXPECT_FALSE(view->pending);
    pressControl(kVscodeRow);
    EXPECT_FALSE(view->pending);
    // The refresh button beside the header.
    const float x = kRight - 15, y = 76 + 300 + 30;
    paintPage(x, y);
    paintPage(x, y);
    EXPECT_EQ(view->tooltip, "Checking integrations");
    paintPage(x, y, true);
    EXPECT_FALSE(view->pending);
    // With both checks gone the same button comes alive: its tooltip changes and a press is
    // queued.
    view->codexTask = {};
    view->vscodeTask = {};
    paintPage(x, y);
    EXPECT_EQ(view->tooltip, "Refresh integrations");
    paintPage(x, y, true);
    ASSERT_TRUE(view->pending);
    // The queued action starts both checks again, which shows as two futures with a shared state.
    // Their results are not awaited.
    view->runPending();
    EXPECT_TRUE(view->codexTask.valid());
    EXPECT_TRUE(view->vscodeTask.valid());
}

}  // namespace
}  // namespace hub::testing

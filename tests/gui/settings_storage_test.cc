// Switching the Hub storage folder from the Settings page: zenity's folder picker and its Yes/No
// question (fake answers, one a run), and what is switched, or not, after each answer.
#include <stdlib.h>

#include <optional>

#include "core/hub_home.h"
#include "tests/gui/settings_page.h"
#include "tests/support/failure.h"
#include "tests/support/fake_zenity.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;
using Answer = korvel::testing::FakeZenity::Answer;

// The storage folder free to move: KORVEL_HUB_HOME unset, the View on the default folder.
class StorageSwitch : public SettingsPage {
protected:
    // The variable must be unset before the reload, and home is read after it, so that it names
    // the default folder and not the fixture's own.
    void SetUp() override {
        SettingsPage::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below would go on with a hub or view that may not exist.
        if (HasFatalFailure()) return;
        ::unsetenv("KORVEL_HUB_HOME");
        view->reload();
        home = hub->home();
        std::filesystem::create_directories(home);
        other = root / "hub2";
        zenity.emplace(root / "zenity");
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the fake lives under root and goes before the
        // fixture that owns root.
        zenity.reset();
        SettingsPage::TearDown();
    }
    // The pointer lies beside the default folder, not in it. In these tests its presence is the
    // sign that a switch was recorded.
    std::filesystem::path pointer() const { return defaultHubHome().parent_path() / "HubStorage.json"; }
    // zenity ends the path it prints with a newline, which the picker has to strip.
    std::string picked(const std::filesystem::path& folder) const { return folder.string() + "\n"; }

    std::filesystem::path home;
    std::filesystem::path other;
    std::optional<korvel::testing::FakeZenity> zenity;
};

TEST_F(StorageSwitch, OnlyYesSwitchesTheFolder) {
    ASSERT_EQ(home, defaultHubHome());
    std::filesystem::create_directories(other);
    const struct {
        std::vector<Answer> answers;
        const char* failure;  // kNoFailure: none
        // One run means the question was never reached, two that it was asked. Exit code 1 is a
        // quiet cancel or No, while 5 is reported as a failure of whichever dialog gave it.
        std::size_t runs;
    } cases[] = {
        {{{1, ""}}, korvel::testing::kNoFailure, 1},                       // the picker cancelled
        {{{0, picked(other)}, {1, ""}}, korvel::testing::kNoFailure, 2},   // No
        {{{0, picked(other)}, {5, ""}}, "Cannot show the question dialog", 2},
        {{{5, ""}}, "Cannot show the Hub folder picker", 1},
        {{{0, "relative/folder\n"}}, "Cannot show the Hub folder picker", 1},
        {{{0, picked(root / "missing")}}, "Choose a local folder for Korvel Hub", 1},
        {{{0, picked(home)}}, korvel::testing::kNoFailure, 1},  // the current folder: nothing asked
    };
    for (const auto& c : cases) {
        // The log is cleared first so that runs() counts this case alone and not the dialogs of
        // earlier ones.
        std::filesystem::remove(root / "zenity" / "fake-zenity.log");
        zenity->answers(c.answers);
        EXPECT_EQ(failureOf([&] { view->switchStorage(false); }), c.failure);
        EXPECT_EQ(zenity->runs().size(), c.runs) << c.failure;
        // Whether the answer was a cancel, a No or a failure, nothing may have been written or
        // moved.
        EXPECT_FALSE(std::filesystem::exists(pointer()));
        EXPECT_EQ(hub->home(), home);
    }
}

TEST_F(StorageSwitch, YesMovesTheProfileAndTheQuestionDefaultsToNo) {
    std::filesystem::create_directories(other);
    // The answers are used in order: the first run picks the folder, the second says Yes.
    zenity->answers({{0, picked(other)}, {0, ""}});
    view->switchStorage(false);
    EXPECT_EQ(hub->home(), other);
    EXPECT_TRUE(std::filesystem::exists(pointer()));
    // other was empty, so it must have received its own copy of the profile.
    EXPECT_TRUE(std::filesystem::exists(other / "hub.json"));
    EXPECT_EQ(view->status, "Storage updated.");
    const std::vector<korvel::testing::FakeCall> calls = zenity->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(has(calls[0].arguments, "--directory"));
    EXPECT_TRUE(has(calls[0].arguments, "--title=Choose an empty local folder or an existing Korvel Hub profile"));
    // --default-cancel makes Enter answer No, and --no-markup has a folder name with "&" or "<"
    // shown as it is written.
    for (const char* argument : {"--question", "--default-cancel", "--no-markup", "--title=Switch Hub storage"}) {
        EXPECT_TRUE(has(calls[1].arguments, argument)) << argument;
    }
    EXPECT_TRUE(has(calls[1].arguments,
                    "--text=Use this folder for the Hub profile and future engine installs?\n\n" + other.string() +
                        "\n\nAn empty folder gets a copy of your settings and project history. An existing profile "
                        "uses its own settings and history.\n\nInstalled engines and projects stay where they are. To "
                        "return to the current profile, select this folder again:\n\n" +
                        home.string()));

    // Back to the default folder: the row offers it, and the question names it.
    EXPECT_TRUE(has(rowTexts(kStorageRow), "Use default"));
    // The offset moves the press from the row's usual control to "Use default" beside it.
    pressControl(kStorageRow, 146 - 53);
    EXPECT_EQ(hub->home(), home);
    EXPECT_FALSE(has(rowTexts(kStorageRow), "Use default"));
}

TEST_F(StorageSwitch, WithoutADisplayThePickerSaysSo) {
    ::unsetenv("DISPLAY");
    EXPECT_EQ(failureOf([&] { view->switchStorage(false); }), "Cannot show the Hub folder picker");
    // The missing display is noticed before zenity is started, so not even a failed run is logged.
    EXPECT_TRUE(zenity->runs().empty());
}

}  // namespace
}  // namespace hub::testing

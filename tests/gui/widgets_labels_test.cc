// Initials, channel labels and the open-file picker over a fake zenity.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "gui/file_dialog.h"
#include "tests/gui/view_fixture.h"
#include "tests/support/failure.h"
#include "tests/support/fake_zenity.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;

// Checks initials and channel labels against tables, then the file picker against a fake zenity. A
// picker test first sets the exit code and output the fake will give, then calls pick; calls()
// shows the arguments it received. There are three outcomes: a path, an empty path for a cancel,
// and an exception whose message failureOf returns.
TEST(Initials, TakeTheFirstCharacterOfUpToTwoWords) {
    const std::pair<std::string, std::string> cases[] = {
        {"ada  lovelace", "AL"},
        {"   \tgrace", "G"},
        {"", ""},
        {" \t ", ""},
        {"alan mathison turing", "AM"},
        {"\xC3\xA9mile zola", "\xC3\x89Z"},           // é maps without the user's locale
        {"\xF0\x9D\x90\x80x yz", "\xF0\x9D\x90\x80"},  // outside the BMP: two UTF-16 units alone
        {"b \xF0\x9D\x90\x80x", "B\xF0\x9D\x90\x80"},
    };
    // A first character outside the BMP fills both places, so "yz" adds nothing; as the second
    // initial it is still taken whole after the B.
    for (const auto& [name, expected] : cases) EXPECT_EQ(initials(name), expected) << name;
    // The byte FF cannot occur in UTF-8, and the name is refused although its first letter is
    // readable.
    EXPECT_EQ(failureOf([] { initials("ab\xFF"); }), "Invalid UTF-8 path");
}

TEST(ChannelLabel, NamesTheTwoChannelsExactlyAndKeepsAnyOtherText) {
    const std::pair<std::string, std::string> cases[] = {
        {"stable", "Stable"}, {"preview", "Preview"}, {"Stable", "Stable"}, {"PREVIEW", "PREVIEW"},
        {"local", "local"},   {"", ""}};
    for (const auto& [channel, label] : cases) EXPECT_EQ(channelLabel(channel), label) << channel;
}

// The fake is held in an optional so that it can be created after the View's fixture is up and
// removed before that fixture is torn down.
class FileDialogTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        zenity.emplace(root / "zenity");
    }
    void TearDown() override {
        zenity.reset();
        ViewTest::TearDown();
    }
    std::filesystem::path pick() {
        return openFileDialog(*window, "Locate a catalog", {{"Release catalogs", {"*.json"}}});
    }

    std::optional<korvel::testing::FakeZenity> zenity;
};

TEST_F(FileDialogTest, TheChosenFileComesBackAndACancelIsSilent) {
    const std::filesystem::path catalog = root / "feed.json";
    // The answer ends in a line break, which must be stripped for the path to match.
    zenity->answers({{0, catalog.string() + "\n"}});
    EXPECT_EQ(pick(), catalog);
    const std::vector<std::string> arguments = zenity->calls().back().arguments;
    for (const std::string& expected :
         {std::string("--title=Locate a catalog"), std::string("--file-filter=Release catalogs | *.json"),
          "--attach=" + std::to_string(window->nativeHandle().window), std::string("--modal")}) {
        // Only presence is checked, so the arguments may come in any order and among others.
        EXPECT_NE(std::find(arguments.begin(), arguments.end(), expected), arguments.end()) << expected;
    }
    EXPECT_EQ(std::find(arguments.begin(), arguments.end(), "--save"), arguments.end());

    // Exit code 1 is a cancel, which gives an empty path and no exception.
    zenity->answers({{1, ""}});
    EXPECT_EQ(pick(), std::filesystem::path());
}

TEST_F(FileDialogTest, NoWayToAskIsReported) {
    const korvel::testing::FakeZenity::Answer cases[] = {
        {5, ""},                // zenity failed
        {0, "relative.json\n"},  // an answer outside the rules
    };
    for (const auto& answer : cases) {
        zenity->answers({answer});
        // The relative path is refused even though its exit code is 0.
        EXPECT_EQ(failureOf([&] { pick(); }), "Cannot show the file picker") << answer.exitCode;
    }
    ::unsetenv("DISPLAY");
    // This answer would be accepted, so the failure comes from the missing DISPLAY alone.
    zenity->answers({{0, (root / "feed.json").string() + "\n"}});
    EXPECT_EQ(failureOf([&] { pick(); }), "Cannot show the file picker");
}

}  // namespace
}  // namespace hub::testing

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/desktop.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/temp_home.h"

namespace {

using korvel::platform::askQuestion;
using korvel::platform::chooseSavePath;
using korvel::platform::showError;

class Desktop : public korvel::testing::TempHome {};

TEST_F(Desktop, QuestionKeepsNoAsTheDefaultAndShowsTheTextVerbatim) {
    korvel::testing::FakeZenity zenity(root / "bin");
    zenity.answer(0);
    std::error_code error;
    EXPECT_TRUE(askQuestion("Korvel Cloud", "<b>Open</b> it?", error));
    EXPECT_FALSE(error);
    EXPECT_EQ(zenity.runs(), std::vector<std::string>{"[\"--question\",\"--no-markup\",\"--default-cancel\","
                                                      "\"--title=Korvel Cloud\",\"--text=<b>Open</b> it?\"]"});
}

TEST_F(Desktop, QuestionIsYesOnlyForAnAcceptedDialog) {
    korvel::testing::FakeZenity zenity(root / "bin");
    struct Case {
        int exitCode;
        bool failed;
    };
    for (const Case& c : {Case{1, false}, Case{5, true}, Case{255, true}}) {
        zenity.answer(c.exitCode);
        std::error_code error;
        EXPECT_FALSE(askQuestion("Korvel Cloud", "Open?", error)) << c.exitCode;
        EXPECT_EQ(static_cast<bool>(error), c.failed) << c.exitCode;
    }
}

TEST_F(Desktop, WithoutAWayToAskTheQuestionIsDeclinedAndThePickerCancelled) {
    korvel::testing::FakeZenity zenity(root / "bin");
    zenity.answer(0, "\"/tmp/chosen\\n\"");
    ::unsetenv("DISPLAY");
    std::error_code error;
    EXPECT_FALSE(askQuestion("Korvel Cloud", "Open?", error));
    EXPECT_FALSE(error);
    EXPECT_EQ(chooseSavePath("Open", "Orbit", error), std::nullopt);
    EXPECT_FALSE(error);

    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    ::setenv("PATH", (root / "empty").c_str(), 1);
    EXPECT_FALSE(askQuestion("Korvel Cloud", "Open?", error));
    EXPECT_EQ(chooseSavePath("Open", "Orbit", error), std::nullopt);
    EXPECT_FALSE(error);
    EXPECT_TRUE(zenity.runs().empty());
}

TEST_F(Desktop, PickerReturnsTheChosenPathWithoutItsLineEnd) {
    korvel::testing::FakeZenity zenity(root / "bin");
    zenity.answer(0, "\"/tmp/new folder\\n\"");
    std::error_code error;
    EXPECT_EQ(chooseSavePath("Open project from https://a.test", "Orbit", error), "/tmp/new folder");
    EXPECT_FALSE(error);
    EXPECT_EQ(zenity.runs(), std::vector<std::string>{"[\"--file-selection\",\"--save\","
                                                      "\"--title=Open project from https://a.test\","
                                                      "\"--filename=Orbit\"]"});
}

TEST_F(Desktop, PickerTellsCancellingFromFailing) {
    korvel::testing::FakeZenity zenity(root / "bin");
    struct Case {
        int exitCode;
        const char* output;
        bool failed;
    };
    for (const Case& c :
         {Case{1, "\"\"", false}, Case{0, "\"\"", true}, Case{0, "\"/tmp/a\"", true}, Case{5, "\"/tmp/a\\n\"", true}}) {
        zenity.answer(c.exitCode, c.output);
        std::error_code error;
        EXPECT_EQ(chooseSavePath("Open", "Orbit", error), std::nullopt) << c.exitCode << c.output;
        EXPECT_EQ(error == std::errc::io_error, c.failed) << c.exitCode << c.output;
    }
}

TEST_F(Desktop, ErrorShowsTheTextVerbatimAndTellsAFailedDialog) {
    korvel::testing::FakeZenity zenity(root / "bin");
    struct Case {
        int exitCode;
        bool failed;
    };
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{5, true}}) {
        zenity.answer(c.exitCode);
        std::error_code error;
        showError("Korvel Hub", "Cannot <b>start</b>.", error);
        EXPECT_EQ(static_cast<bool>(error), c.failed) << c.exitCode;
    }
    EXPECT_EQ(zenity.runs().size(), 3u);
    EXPECT_EQ(zenity.runs().front(),
              "[\"--error\",\"--no-markup\",\"--title=Korvel Hub\",\"--text=Cannot <b>start</b>.\"]");

    ::unsetenv("DISPLAY");
    std::error_code error;
    showError("Korvel Hub", "Cannot start.", error);
    EXPECT_FALSE(error);
    EXPECT_EQ(zenity.runs().size(), 3u);
}

}  // namespace

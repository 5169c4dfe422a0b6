/*
 * Checks the desktop dialogs and the xdg-open lookup against fake programs placed in a temporary
 * folder. A dialog test sets the exit code and output the fake zenity will give, calls the
 * platform function, then compares the answer with what the fake recorded. That record holds the
 * exact arguments, so the tests pin both the command line and the way an exit code becomes an
 * answer. Environment variables such as DISPLAY and PATH steer what the code finds, so a test
 * changes them just before the call that depends on them.
 */
#include "platform/desktop.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/process.h"
#include "tests/support/fake_xdg_open.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using korvel::platform::askQuestion;
using korvel::platform::choosePath;
using korvel::platform::DialogAnswer;
using korvel::platform::PickedPath;
using korvel::platform::Picker;
using korvel::platform::PickerKind;
using korvel::platform::showError;
using Args = std::vector<std::string>;

class Desktop : public korvel::testing::TempHome {};

// A save dialog with a proposed name and no start folder, filters or owner; tests change single
// fields of the copy they get.
Picker savePicker() {
    Picker picker;
    picker.kind = PickerKind::SaveFile;
    picker.title = "Open";
    picker.proposedName = "Orbit";
    return picker;
}

// The text holds markup on purpose: it must reach zenity unchanged, together with --no-markup, so
// that the user sees the tags and not bold type. --default-cancel is what keeps "no" as the
// default button.
TEST_F(Desktop, QuestionKeepsNoAsTheDefaultAndShowsTheTextVerbatim) {
    korvel::testing::FakeZenity zenity(root / "bin");
    zenity.answer(0);
    EXPECT_EQ(askQuestion("Korvel Cloud", "<b>Open</b> it?"), DialogAnswer::Accepted);
    EXPECT_EQ(zenity.runs(), std::vector<std::string>{"[\"--question\",\"--no-markup\",\"--default-cancel\","
                                                      "\"--title=Korvel Cloud\",\"--text=<b>Open</b> it?\"]"});
}

TEST_F(Desktop, QuestionIsYesOnlyForAnAcceptedDialogAndUnaskedForAFailedOne) {
    korvel::testing::FakeZenity zenity(root / "bin");
    struct Case {
        int exitCode;
        DialogAnswer answer;
    };
    // Exit code 1 is an answer, the user's no. Codes 5 and 255 mean that no answer was obtained,
    // and a caller must be able to tell that from a refusal.
    for (const Case& c : {Case{1, DialogAnswer::Declined}, Case{5, DialogAnswer::CannotAsk},
                          Case{255, DialogAnswer::CannotAsk}}) {
        zenity.answer(c.exitCode);
        EXPECT_EQ(askQuestion("Korvel Cloud", "Open?"), c.answer) << c.exitCode;
    }
}

TEST_F(Desktop, WithoutADisplayOrZenityNothingRunsAndNothingIsAsked) {
    korvel::testing::FakeZenity zenity(root / "bin");
    // The fake would accept and name a path, so a dialog started by mistake would show up as
    // Accepted and not only in runs().
    zenity.answer(0, "\"/tmp/chosen\\n\"");
    ::unsetenv("DISPLAY");
    EXPECT_EQ(askQuestion("Korvel Cloud", "Open?"), DialogAnswer::CannotAsk);
    EXPECT_EQ(showError("Korvel Hub", "Cannot start."), DialogAnswer::CannotAsk);
    EXPECT_EQ(choosePath(savePicker()).answer, DialogAnswer::CannotAsk);

    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    ::setenv("PATH", (root / "empty").c_str(), 1);
    // Now a display is announced through WAYLAND_DISPLAY, but PATH leads to a folder without
    // zenity, so it is the program that is lacking this time.
    EXPECT_EQ(askQuestion("Korvel Cloud", "Open?"), DialogAnswer::CannotAsk);
    EXPECT_EQ(choosePath(savePicker()).answer, DialogAnswer::CannotAsk);
    EXPECT_TRUE(zenity.runs().empty());
}

TEST_F(Desktop, PickerReturnsTheChosenPathWithoutItsLineEnd) {
    korvel::testing::FakeZenity zenity(root / "bin");
    zenity.answer(0, "\"/tmp/new folder\\n\"");
    Picker picker = savePicker();
    picker.title = "Open project from https://a.test";
    // The output ends in a line end, which must not become part of the path; the space inside the
    // name has to survive.
    const PickedPath chosen = choosePath(picker);
    EXPECT_EQ(chosen.answer, DialogAnswer::Accepted);
    EXPECT_EQ(chosen.path, "/tmp/new folder");
    EXPECT_EQ(zenity.runs(), std::vector<std::string>{"[\"--file-selection\",\"--save\","
                                                      "\"--title=Open project from https://a.test\","
                                                      "\"--filename=Orbit\"]"});
}

TEST_F(Desktop, PickerAcceptsOnlyOneAbsoluteUtf8PathOnOneLineWithinTheLimit) {
    korvel::testing::FakeZenity zenity(root / "bin");
    // One slash and 65534 letters make 65535 bytes; with the line end the output is exactly 64
    // KiB, the most that is accepted. The later case with one more "x" comes to 65537 bytes and is
    // refused.
    const std::string longest = "/" + std::string(64 * 1024 - 2, 'x');
    struct Case {
        int exitCode;
        std::string output;
        DialogAnswer answer;
    };
    // Exit code 1 is a refusal even when a path was written, and code 5 is a failure despite a
    // good path, so the exit code is weighed before the output. With code 0 the output must be one
    // absolute path with its line end. The explicit length 9 keeps the zero byte inside its
    // string. The byte FF never occurs in UTF-8, and ED A0 80 would encode the surrogate D800,
    // which UTF-8 forbids.
    const std::vector<Case> cases = {
        {0, "/tmp/a b\n", DialogAnswer::Accepted},
        {0, "/tmp/\xC3\x89t\xC3\xA9\n", DialogAnswer::Accepted},
        {0, longest + "\n", DialogAnswer::Accepted},
        {1, "", DialogAnswer::Declined},
        {1, "/tmp/a\n", DialogAnswer::Declined},
        {0, "", DialogAnswer::CannotAsk},
        {0, "\n", DialogAnswer::CannotAsk},
        {0, "/tmp/a", DialogAnswer::CannotAsk},
        {0, "tmp/a\n", DialogAnswer::CannotAsk},
        {0, "/tmp/a\n/tmp/b\n", DialogAnswer::CannotAsk},
        {0, "/tmp/a\n\n", DialogAnswer::CannotAsk},
        {0, std::string("/tmp/a\0b\n", 9), DialogAnswer::CannotAsk},
        {0, "/tmp/\xFF\n", DialogAnswer::CannotAsk},
        {0, "/tmp/\xED\xA0\x80\n", DialogAnswer::CannotAsk},
        {0, longest + "x\n", DialogAnswer::CannotAsk},
        {0, "/" + std::string(1024 * 1024, 'x') + "\n", DialogAnswer::CannotAsk},
        {5, "/tmp/a\n", DialogAnswer::CannotAsk},
    };
    for (const Case& c : cases) {
        zenity.answers({{c.exitCode, c.output}});
        const PickedPath chosen = choosePath(savePicker());
        // Cut to 40 bytes so that a failure of the long cases does not print a megabyte.
        const std::string shown = c.output.substr(0, 40);
        EXPECT_EQ(chosen.answer, c.answer) << c.exitCode << " " << shown;
        // An accepted path is the output without its last byte, the line end; for the other
        // answers the path must stay empty, even if something was written.
        EXPECT_EQ(chosen.path, c.answer == DialogAnswer::Accepted ? c.output.substr(0, c.output.size() - 1) : "")
            << shown;
    }
}

TEST_F(Desktop, PickersOfEachKindTakeTheirOptionsAndAnOwnerWindow) {
    korvel::testing::FakeZenity zenity(root / "bin");
    zenity.answer(0, "\"/srv/korvel/Orbit.korvelproj\\n\"");
    // The kind is left at its default, which adds neither --save nor --directory to the command
    // line.
    Picker open;
    open.title = "Locate";
    open.startFolder = "/srv/korvel";
    open.filters = {{"Korvel projects", {"*.korvelproj"}}, {"Catalogs", {"*.json", "*.JSON"}}};
    open.owner = 73400321;
    Picker folder;
    folder.kind = PickerKind::Folder;
    folder.title = "Hub storage";
    folder.startFolder = "/";
    Picker save = savePicker();
    // This start folder already ends in a slash, so joining it with the proposed name must give
    // /srv/Orbit, without a doubled slash.
    save.startFolder = "/srv/";
    // The fake gives the same file path to all three pickers; what counts here is the arguments,
    // not whether the path suits the kind.
    for (const Picker& picker : {open, folder, save}) EXPECT_EQ(choosePath(picker).answer, DialogAnswer::Accepted);
    const std::vector<korvel::testing::FakeCall> calls = zenity.calls();
    ASSERT_EQ(calls.size(), 3u);
    // The start folder gains a trailing slash, which marks it as a folder to open and not as a
    // file name to preselect. In the next call "/" stays as it is.
    EXPECT_EQ(calls[0].arguments,
              (Args{"--file-selection", "--title=Locate", "--filename=/srv/korvel/",
                    "--file-filter=Korvel projects | *.korvelproj", "--file-filter=Catalogs | *.json *.JSON",
                    "--modal", "--attach=73400321"}));
    EXPECT_EQ(calls[1].arguments, (Args{"--file-selection", "--directory", "--title=Hub storage", "--filename=/"}));
    EXPECT_EQ(calls[2].arguments, (Args{"--file-selection", "--save", "--title=Open", "--filename=/srv/Orbit"}));
    // zenity gets the caller's environment.
    EXPECT_EQ(calls[0].environment.at("DISPLAY"), ":77");
    EXPECT_EQ(calls[0].environment.at("HOME"), (root / "home").string());
}

TEST_F(Desktop, AFilterZenityWouldSplitOtherwiseIsRefusedBeforeAnythingRuns) {
    korvel::testing::FakeZenity zenity(root / "bin");
    // zenity takes a filter as one string, the name, a bar and then patterns parted by spaces. An
    // empty name or pattern, a bar within either, a space within a pattern or an empty pattern
    // list would therefore be read as something else than was meant.
    const std::vector<korvel::platform::FileFilter> filters = {
        {"", {"*.json"}}, {"A | B", {"*.json"}}, {"Catalogs", {}}, {"Catalogs", {"*.json *.txt"}},
        {"Catalogs", {""}}, {"Catalogs", {"*|.json"}}};
    for (const korvel::platform::FileFilter& filter : filters) {
        Picker picker;
        picker.filters = {filter};
        EXPECT_THROW(choosePath(picker), std::invalid_argument) << filter.description;
    }
    EXPECT_TRUE(zenity.runs().empty());
}

TEST_F(Desktop, MessagesAttachToTheirOwnerWindowAsModalDialogs) {
    korvel::testing::FakeZenity zenity(root / "bin");
    // Two answers are queued, one for each dialog in order: 0 for the question, then 1 for the
    // error message.
    zenity.answers({{0, ""}, {1, ""}});
    EXPECT_EQ(askQuestion("Switch Hub storage", "Use it?", 4242), DialogAnswer::Accepted);
    EXPECT_EQ(showError("Korvel Hub", "Cannot start.", 4242), DialogAnswer::Declined);
    const std::vector<korvel::testing::FakeCall> calls = zenity.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments, (Args{"--question", "--no-markup", "--default-cancel", "--title=Switch Hub storage",
                                        "--text=Use it?", "--modal", "--attach=4242"}));
    // Unlike the question, an error message has no --default-cancel.
    EXPECT_EQ(calls[1].arguments,
              (Args{"--error", "--no-markup", "--title=Korvel Hub", "--text=Cannot start.", "--modal", "--attach=4242"}));
}

TEST_F(Desktop, ErrorShowsTheTextVerbatimAndTellsAFailedDialog) {
    korvel::testing::FakeZenity zenity(root / "bin");
    struct Case {
        int exitCode;
        DialogAnswer answer;
    };
    for (const Case& c : {Case{0, DialogAnswer::Accepted}, Case{1, DialogAnswer::Declined},
                          Case{5, DialogAnswer::CannotAsk}}) {
        zenity.answer(c.exitCode);
        EXPECT_EQ(showError("Korvel Hub", "Cannot <b>start</b>."), c.answer) << c.exitCode;
    }
    EXPECT_EQ(zenity.runs().size(), 3u);
    EXPECT_EQ(zenity.runs().front(),
              "[\"--error\",\"--no-markup\",\"--title=Korvel Hub\",\"--text=Cannot <b>start</b>.\"]");

    ::unsetenv("DISPLAY");
    EXPECT_EQ(showError("Korvel Hub", "Cannot start."), DialogAnswer::CannotAsk);
    // Still three runs: without a display the fourth call must not start zenity at all.
    EXPECT_EQ(zenity.runs().size(), 3u);
}

TEST_F(Desktop, XdgOpenIsTheFirstExecutableFileOfThatNameInAnAbsolutePathFolder) {
    EXPECT_EQ(::setenv("PATH", (root / "empty").c_str(), 1), 0);
    EXPECT_EQ(korvel::platform::findXdgOpen(), std::nullopt);

    korvel::testing::FakeXdgOpen fake(root / "bin");
    fs::create_directories(root / "relative");
    // A working copy in a relative folder. The current folder is moved to root below, so
    // "relative" does lead to it, and only the rule about absolute folders makes the search pass
    // it by.
    fs::copy_file(fake.program(), root / "relative" / "xdg-open");
    writeText(root / "plain" / "xdg-open", "not a program");
    fs::create_directories(root / "folder" / "xdg-open");
    const fs::path before = fs::current_path();
    fs::current_path(root);
    // Each entry before bin is a trap: a relative folder, a plain text file, an empty entry and a
    // folder named xdg-open. The one in /usr/bin, if there is one, comes too late to be chosen.
    const std::string path = "relative:" + (root / "plain").string() + "::" + (root / "folder").string() + ":" +
                             (root / "bin").string() + ":/usr/bin";
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(korvel::platform::findXdgOpen(), fake.program());
    fs::current_path(before);

    // What the hub does with it: the address as the only argument, no shell.
    fake.exitWith(4);
    namespace platform = korvel::platform;
    platform::Handle null = platform::openNullDevice(true);
    // The child gets only the environment listed in its start, so the variable that tells the fake
    // where to record its calls has to be handed on explicitly.
    const std::string log = std::string("KORVEL_FAKE_XDG_OPEN_CALLS=") + ::getenv("KORVEL_FAKE_XDG_OPEN_CALLS");
    const platform::ChildStart start{fake.program().string(),
                                     {fake.program().string(), "https://korvel.test/a b?c=$HOME"},
                                     "/",
                                     {"LANG=C.UTF-8", log},
                                     {null.get(), null.get(), null.get()}};
    platform::Handle child = platform::spawn(start, nullptr);
    EXPECT_EQ(platform::waitExitCode(child.get()), 4);
    const std::vector<korvel::testing::FakeCall> calls = fake.calls();
    ASSERT_EQ(calls.size(), 1u);
    // The space, the question mark and $HOME arrive untouched in a single argument; a shell in
    // between would have split or expanded them.
    EXPECT_EQ(calls[0].arguments, Args{"https://korvel.test/a b?c=$HOME"});
    // Exactly the two variables passed in, so nothing of the test's own environment leaked into
    // the child.
    EXPECT_EQ(calls[0].environment.size(), 2u);
    EXPECT_EQ(calls[0].environment.at("LANG"), "C.UTF-8");
}

TEST_F(Desktop, TheFolderToShowIsNeverAFile) {
    writeText(root / "Orbit" / "Orbit.korvelproj", "{}");
    fs::create_symlink(root / "Orbit", root / "Linked");
    fs::create_symlink(root / "Orbit" / "Orbit.korvelproj", root / "Project");
    struct Case {
        fs::path path;
        fs::path folder;
    };
    // A link to a folder is shown under its own name, not its target's. A link to a file gives the
    // folder that holds the link, here root, and not the folder of the file it points to. A
    // missing file still gives its parent.
    const std::vector<Case> cases = {
        {root / "Orbit", root / "Orbit"},
        {root / "Orbit" / "Orbit.korvelproj", root / "Orbit"},
        {root / "Linked", root / "Linked"},
        {root / "Project", root},
        {root / "Orbit" / "Gone.korvelproj", root / "Orbit"},
    };
    for (const Case& c : cases) EXPECT_EQ(korvel::platform::folderToShow(c.path), c.folder) << c.path;
}

}  // namespace

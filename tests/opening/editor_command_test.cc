/*
 * Checks how an editor's exit code and error output become success, a cancel or a raised message.
 * The first test feeds the message function directly; the second runs a fake editor whose exit and
 * stderr are rewritten before each outcome.
 */
#include "opening/editor_command.h"

#include <gtest/gtest.h>

#include "tests/support/engine_folder.h"
#include "tests/support/failure.h"
#include "tests/support/temp_home.h"

namespace {

using EditorCommand = korvel::testing::TempHome;

// The engine folder holds the program and is also its working directory.
korvel::LaunchCommand editorIn(const std::filesystem::path& folder) {
    return {folder / "KorvelEditor", folder, {"--init-project", (folder / "New").string()}};
}

}  // namespace

TEST(EditorFailureMessage, ShowsCleanTextAndFallsBackOtherwise) {
    struct Case {
        int code;
        std::string errors;
        std::string message;
    };
    // Whitespace is trimmed at the end only, so leading spaces stay. Text that is blank, contains
    // a link or a NUL byte, or is not valid UTF-8, such as the lone \xE9, gives way to the
    // fallback with the exit code. The explicit length 8 keeps the bytes after the NUL, where a
    // plain literal would stop at "bad".
    const Case cases[] = {
        {1, "  Project folder is not empty. \r\n", "  Project folder is not empty."},
        {1, "line one\nline two\t\n", "line one\nline two"},
        {1, "", "Korvel Editor failed (exit code 1)"},
        {1, " \r\n\t", "Korvel Editor failed (exit code 1)"},
        {1, "See https://example.com/help", "Korvel Editor failed (exit code 1)"},
        {1, std::string("bad\0text", 8), "Korvel Editor failed (exit code 1)"},
        {3, "caf\xE9", "Korvel Editor failed (exit code 3)"},
        {139, "", "Korvel Editor failed (exit code 139)"},
        {-1073741819, "", "Korvel Editor failed (exit code -1073741819)"},
    };
    for (const Case& c : cases) EXPECT_EQ(hub::editorFailureMessage(c.code, c.errors), c.message) << c.errors;
}

TEST_F(EditorCommand, ExitCodesMeanSuccessCancelOrFailure) {
    const auto folder = root / "engine";
    auto withExit = [&](int code, const char* errors) {
        korvel::testing::makeEngineFolder(
            folder, {korvel::names::Program::Editor},
            korvel::Json{{"KorvelEditor", korvel::Json{{"exit", code}, {"stderr", errors}}}});
    };
    // With exit code 0 the error output does not matter.
    withExit(0, "ignored");
    EXPECT_TRUE(hub::runEditorCommand(editorIn(folder), false));
    // Exit code 2 counts as a cancel only when the second argument is true; otherwise it is a
    // failure like any other and raises the editor's text.
    withExit(2, "Cancelled.");
    EXPECT_FALSE(hub::runEditorCommand(editorIn(folder), true));
    EXPECT_EQ(korvel::testing::failureOf([&] { hub::runEditorCommand(editorIn(folder), false); }), "Cancelled.");
    // Death by signal is reported as 128 plus the signal number, so signal 9 gives 137.
    korvel::testing::makeEngineFolder(folder, {korvel::names::Program::Editor},
                                      korvel::Json{{"KorvelEditor", korvel::Json{{"signal", 9}}}});
    EXPECT_EQ(korvel::testing::failureOf([&] { hub::runEditorCommand(editorIn(folder), true); }),
              "Korvel Editor failed (exit code 137)");
    withExit(7, "  Cannot create the project. \r\n");
    EXPECT_EQ(korvel::testing::failureOf([&] { hub::runEditorCommand(editorIn(folder), true); }),
              "  Cannot create the project.");
}

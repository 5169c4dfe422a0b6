/*
 * Runs the korvel program as a child process and checks its first level: the help text, the
 * refusal of malformed commands, the start of the Hub and of the MCP server, and the storage,
 * vscode and codex commands. The fixture supplies a temporary root with a program folder and a
 * storage folder, and fake programs that log their runs. Environment variables set in a test reach
 * korvel because the child inherits them. Exit code 2 marks a usage error, 1 another failure, and
 * a started program's own code is passed through where korvel waits for it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cli/usage.h"
#include "tests/cli/korvel_folder.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::KorvelRun;

class Entry : public korvel::testing::KorvelFolder {};

std::string usageError(const std::string& message) { return "korvel: " + message + ". Run 'korvel help' for usage.\n"; }

TEST_F(Entry, HelpWordsPrintTheUsageText) {
    const std::string text = hub::usageText();
    // Only the ends and a few lines are pinned here; the loop below compares the program's output
    // with the whole text.
    EXPECT_TRUE(
        text.starts_with("Usage: korvel COMMAND [OPTIONS]\nRun korvel without arguments to open Korvel Hub.\n\n"));
    EXPECT_TRUE(text.ends_with("select a Hub name, a .korvelproj file, a folder in the project or a script.\n"));
    EXPECT_NE(text.find("\nUse the directory containing KorvelEditor for installs. An update\n"), std::string::npos);
    EXPECT_NE(text.find("folder or use --default to return to $XDG_DATA_HOME/Korvel/Hub. A new\n"), std::string::npos);
    // The text must be free of Windows forms, both program names with .exe and paths with
    // backslashes.
    EXPECT_EQ(text.find(".exe"), std::string::npos);
    EXPECT_EQ(text.find('\\'), std::string::npos);
    for (const char* word : {"help", "--help", "-h"}) {
        const KorvelRun run = this->run({word});
        EXPECT_EQ(run.exitCode, 0) << word;
        EXPECT_EQ(run.output, text) << word;
        EXPECT_EQ(run.errors, "") << word;
    }
}

// Command words are case-sensitive, and an empty argument still counts as one: help followed by
// \"\" has an argument too many. --hosted-v1 is refused directly after mcp, although the same word
// is passed on when it follows --agent A, as the test of the server shows.
TEST_F(Entry, MalformedCommandLinesAreUsageErrors) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"nosuch"}, "Unknown command"},
        {{"HELP"}, "Unknown command"},
        {{""}, "Unknown command"},
        {{"help", "projects"}, "Missing or unexpected argument"},
        {{"--help", ""}, "Missing or unexpected argument"},
        {{"storage", "a", "b"}, "Missing or unexpected argument"},
        {{"storage", "--default", "/x"}, "Missing or unexpected argument"},
        {{"storage", "--default", "--default"}, "Missing or unexpected argument"},
        {{"storage", "--dir"}, "Expected a positional argument"},
        {{"storage", ""}, "Expected a positional argument"},
        {{"codex"}, "Expected a subcommand"},
        {{"codex", "connect", "now"}, "Missing or unexpected argument"},
        {{"codex", "connect", "--json"}, "Missing or unexpected argument"},
        {{"codex", "Connect"}, "Use codex connect, codex reconnect or codex disconnect"},
        {{"vscode"}, "Expected a subcommand"},
        {{"vscode", "status", "x"}, "Missing or unexpected argument"},
        {{"vscode", "update"}, "Use vscode status or vscode install"},
        {{"mcp", "--hosted-v1"}, "Use korvel mcp [--agent NAME] [--read-only] [--invite-file PATH]"},
        {{"mcp", "--hosted-v1", "--agent", "A"}, "Use korvel mcp [--agent NAME] [--read-only] [--invite-file PATH]"},
    };
    for (const auto& c : cases) {
        const KorvelRun run = this->run(c.arguments);
        // Labels the case by its command word; the dots tell that more arguments followed.
        const std::string shown = c.arguments.front() + (c.arguments.size() > 1 ? " ..." : "");
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_EQ(run.errors, usageError(c.message)) << shown;
        EXPECT_EQ(run.output, "") << shown;
    }
    EXPECT_TRUE(runs().empty());
}

// The JSON is cut off after the key. The storage folder is read before the command word is judged,
// so even an unknown command exits with 1 and without the usage hint. Help does not depend on the
// folder and still succeeds.
TEST_F(Entry, ABrokenStorageFolderWinsOverAnUnknownCommand) {
    writeText(storage / "hub.json", "{\"projects\": ");
    for (const char* word : {"nosuch", "codex", "vscode"}) {
        const KorvelRun run = this->run({word});
        EXPECT_EQ(run.exitCode, 1) << word;
        EXPECT_TRUE(run.errors.starts_with("korvel: ")) << run.errors;
        EXPECT_EQ(run.errors.find("Run 'korvel help'"), std::string::npos) << run.errors;
    }
    EXPECT_EQ(this->run({"help"}).exitCode, 0);
}

TEST_F(Entry, NoArgumentStartsTheHubWithoutWaiting) {
    // The sleep is twice the limit checked below, and the exit code is not 0, so waiting for the
    // Hub or passing its code on would both show.
    behave(Json{{"KorvelHub", Json{{"sleepMs", 20000}, {"exit", 5}}}});
    const auto started = std::chrono::steady_clock::now();
    const KorvelRun run = this->run({});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output + run.errors, "");
    // korvel may return before the Hub has logged its run, so the log is polled for up to 500
    // times 10 ms, about five seconds. That is shorter than the Hub's sleep, so the fake has to
    // log before sleeping.
    for (int i = 0; i < 500 && runs().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<Json> seen = runs();
    ASSERT_EQ(seen.size(), 1u);
    // The Hub starts in the program folder, not in the folder korvel was called from.
    EXPECT_EQ(seen[0].dump(),
              Json({{"args", Json::Array{}}, {"cwd", program.string()}, {"program", "KorvelHub"}}).dump());
}

// System error 2 is ENOENT, no such file. The rows are labelled by program, as the first has no
// argument to show.
TEST_F(Entry, AMissingProgramIsALaunchFailure) {
    for (const char* name : {"KorvelHub", "KorvelMcp"}) fs::remove(program / name);
    const struct {
        std::vector<std::string> arguments;
        const char* program;
    } cases[] = {{{}, "KorvelHub"}, {{"mcp"}, "KorvelMcp"}};
    for (const auto& c : cases) {
        const KorvelRun run = this->run(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.program;
        EXPECT_EQ(run.errors, "korvel: Cannot launch " + std::string(c.program) + " (system error 2)\n");
    }
}

// In contrast to the Hub, the server is waited for and its exit code 7 becomes korvel's. It runs
// in the caller's folder and gets the arguments after the word mcp; carriage returns and control
// bytes pass through untouched, as the protocol on these streams requires.
TEST_F(Entry, McpRunsTheServerWithTheArgumentsAndStreamsUnchanged) {
    behave(Json{{"KorvelMcp", Json{{"echoInput", true}, {"exit", 7}}}});
    const fs::path cwd = root / "work";
    fs::create_directories(cwd);
    const std::string input = "{\"jsonrpc\":\"2.0\"}\r\n\x1B[31m\x7F\n";
    const KorvelRun run = this->run({"mcp", "--agent", "A", "--hosted-v1"}, input, cwd);
    EXPECT_EQ(run.exitCode, 7);
    EXPECT_EQ(run.output, input);
    EXPECT_EQ(run.errors, "");
    const std::vector<Json> seen = runs();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].at("args").dump(), "[\"--agent\",\"A\",\"--hosted-v1\"]");
    EXPECT_EQ(seen[0].at("cwd").asString(), cwd.string());
}

TEST_F(Entry, StoragePrintsAndMovesTheStorageFolder) {
    KorvelRun run = this->run({"storage"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, storage.string() + "\n");

    ::unsetenv("KORVEL_HUB_HOME");
    // With the variable gone the choice can be stored, and the later call without arguments, a new
    // process, must find it again. The note goes to standard error, so standard output holds just
    // the path for scripts to read.
    const fs::path moved = root / "moved";
    run = this->run({"storage", moved.string()});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "Using the selected Hub profile. Installed engines stay in their original folder.\n");
    EXPECT_EQ(run.output, moved.string() + "\n");
    EXPECT_EQ(this->run({"storage"}).output, moved.string() + "\n");

    run = this->run({"storage", "--default"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "Using the selected Hub profile. Installed engines stay in their original folder.\n");
    EXPECT_EQ(run.output, (root / "data" / "Korvel" / "Hub").string() + "\n");
}

// KORVEL_HUB_HOME is still set here, and it outranks a stored choice, so a move would have no
// effect; korvel refuses it instead.
TEST_F(Entry, StorageCannotMoveWhileTheVariableChoosesTheFolder) {
    const KorvelRun run = this->run({"storage", (root / "moved").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.starts_with("korvel: ")) << run.errors;
    EXPECT_EQ(run.output, "");
}

// Names that come from outside reach the terminal with their control bytes made visible.
TEST_F(Entry, ControlBytesInPathsAreShownEscaped) {
    // The name holds an escape sequence that clears the screen, DEL, a tab and U+009B, a control
    // character that takes the two bytes C2 9B in UTF-8. Each byte is shown as \\x and two
    // hexadecimal digits.
    const fs::path odd = root / "odd\x1B[2J\x7F\xC2\x9B\t";
    ::setenv("KORVEL_HUB_HOME", odd.c_str(), 1);
    KorvelRun run = this->run({"storage"});
    EXPECT_EQ(run.output, (root / "odd").string() + "\\x1B[2J\\x7F\\xC2\\x9B\\x09\n");

    // A folder in the place of hub.json makes reading the settings fail with an error that
    // contains the path, so the escaping is checked on standard error too.
    fs::create_directories(odd / "hub.json");
    run = this->run({"nosuch"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors.find('\x1B'), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("\xC2\x9B"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("/odd\\x1B[2J\\x7F\\xC2\\x9B\\x09/hub.json\n"), std::string::npos) << run.errors;
}

TEST_F(Entry, VsCodeStatesArePrintedOrFail) {
    ::setenv("PATH", (root / "nowhere").c_str(), 1);
    // PATH leads to a folder that does not exist, so no `code` script is found; that state is a
    // failure, while the three below are answers and exit with 0.
    KorvelRun run = this->run({"vscode", "status"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "korvel: VS Code not found\n");

    const fs::path installation = root / "vscode";
    fs::create_directories(installation);
    fs::create_symlink(korvel::testing::toolPath("fake_vscode"), installation / "code");
    makeVsCodeLayout(installation);
    ::setenv("KORVEL_VSCODE", (installation / "code").c_str(), 1);
    const struct {
        const char* listed;
        const char* printed;
    } cases[] = {
        {"", "Not installed\n"},
        {"vorblend.korvel-logic@0.4.1\n", "Update available for Korvel 0.4.1\n"},
        {"vorblend.korvel-logic@0.4.2\n", "Installed 0.4.2\n"},
    };
    // The fake lists whatever extensions.txt holds. The last two rows lie on either side of the
    // shipped version 0.4.2, so they must change together with kShippedVersion.
    for (const auto& c : cases) {
        writeText(installation / "extensions.txt", c.listed);
        run = this->run({"vscode", "status"});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(run.output, c.printed);
    }
}

// A successful connection is silent, so the proof that something happened is the call recorded
// beside the fake codex.
TEST_F(Entry, CodexActionsPrintNothing) {
    const fs::path agent = root / "agent";
    fs::create_directories(agent);
    fs::create_symlink(korvel::testing::toolPath("fake_codex"), agent / "codex");
    ::setenv("KORVEL_CODEX", (agent / "codex").c_str(), 1);
    const KorvelRun run = this->run({"codex", "connect"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.output + run.errors, "");
    EXPECT_NE(readText(agent / "codex-calls.log").find("mcp add korvel"), std::string::npos);
}

}  // namespace

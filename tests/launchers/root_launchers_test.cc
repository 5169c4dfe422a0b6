/*
 * Runs the two root launchers, korvel and KorvelHub, against an installation in a temporary folder
 * whose current.txt names the version to start. A test scripts the version's fake programs with
 * behave, starts a launcher, and then compares its exit code and output with what the fakes
 * logged. The korvel launcher is expected to wait and pass on the result of the program it starts,
 * while KorvelHub is expected to return before its program ends. Tests of a damaged installation
 * expect one fixed message and exit code 1.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/install_layout.h"
#include "tests/cli/korvel_terminal.h"
#include "tests/launchers/install_root.h"
#include "tests/support/fake_zenity.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

using Args = std::vector<std::string>;

class RootLaunchers : public InstallRoot {};

Args argsOf(const Json& run) {
    Args args;
    for (const Json& arg : run.at("args").asArray()) args.push_back(arg.asString());
    return args;
}

TEST_F(RootLaunchers, ConsoleLauncherForwardsEveryArgumentButTheMcpCommand) {
    // None of these lists has exactly "mcp" as its first argument: they differ by case, by a
    // longer word or by position. The last list holds a space, quotes, an empty string and a
    // backslash, which would change if the arguments were joined and split again on the way.
    for (const Args& args : {Args{}, Args{"MCP"}, Args{"mcp2"}, Args{"list", "mcp"}, Args{"a b", "\"q\"", "", "\\"}}) {
        // The log gains a line with each run, so it is removed to let the count of one below cover
        // this pass alone.
        fs::remove(root / "fake-engine.log");
        behave(Json{{"korvel", Json{{"stdout", "forwarded"}}}});
        const LauncherRun run = this->run("korvel", args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "forwarded");
        const std::vector<Json> runs = fakeRuns();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].at("program").asString(), "korvel");
        EXPECT_EQ(argsOf(runs[0]), args);
        EXPECT_EQ(runs[0].at("cwd").asString(), root.string());
    }
}

TEST_F(RootLaunchers, ConsoleLauncherReturnsTheExitCodeOfTheVersion) {
    // 200 lies above 127 and would come back as -56 if the code went through a signed byte.
    for (int code : {3, 200, 0}) {
        behave(Json{{"korvel", Json{{"exit", code}}}});
        EXPECT_EQ(run("korvel", {"list"}).exitCode, code);
    }
    // A version ended by a signal has no exit code of its own, so the launcher reports 128 plus
    // the signal number, here 128 + 15 = 143.
    behave(Json{{"korvel", Json{{"signal", SIGTERM}}}});
    EXPECT_EQ(run("korvel", {}).exitCode, 128 + SIGTERM);
}

TEST_F(RootLaunchers, ConsoleLauncherRunsTheBuiltKorvelInTheSameStreams) {
    // The real program replaces the fake here. Running it directly first gives the expected
    // result, so the test need not know the help text.
    copyProgram(fs::path(KORVEL_PROGRAMS_DIR) / "korvel", versionFolder() / "korvel");
    const LauncherRun direct = [&] {
        platform::Handle output;
        platform::Handle process = launchProcess({versionFolder() / "korvel", root, {"help"}}, false, &output,
                                                 CaptureStream::Output, {}, nullptr, nullptr);
        // The output is read to its end before the wait, because a child that fills the pipe would
        // block and never exit if nobody were reading.
        LauncherRun result{0, readAll(output.get())};
        result.exitCode = platform::waitExitCode(process.get());
        return result;
    }();
    const LauncherRun forwarded = run("korvel", {"help"});
    EXPECT_EQ(forwarded.exitCode, direct.exitCode);
    // Without this check two empty outputs would compare equal and prove nothing.
    EXPECT_FALSE(forwarded.output.empty());
    EXPECT_EQ(forwarded.output, direct.output);
}

TEST_F(RootLaunchers, ConsoleLauncherSharesItsTerminalWithTheVersion) {
    behave(Json{{"korvel", Json{{"terminal", true}, {"stdout", "on the terminal\n"}, {"exit", 4}}}});
    const TerminalRun run = runOnTerminal(install() / "korvel", {"list"}, root);
    EXPECT_EQ(run.exitCode, 4) << run.shown;
    // The terminal's output processing turns "\n" into "\r\n".
    EXPECT_EQ(run.shown, "on the terminal\r\n");
    const std::vector<Json> runs = fakeRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("terminal").dump(),
              Json({{"foreground", true}, {"stderr", true}, {"stdin", true}, {"stdout", true}}).dump());
}

TEST_F(RootLaunchers, AnIncompleteInstallationIsRefusedByBothLaunchers) {
    const std::string message = std::string(hub::kIncompleteInstallation) + "\n";
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    // Each entry damages one thing in an otherwise whole installation. The long text is 6 + 45 =
    // 51 bytes.
    const Case cases[] = {
        {"line end", [&] { writeText(install() / "current.txt", std::string(kVersion) + "\n"); }},
        {"51 bytes", [&] { writeText(install() / "current.txt", "0.4.7-" + std::string(45, 'a')); }},
        {"no current.txt", [&] { fs::remove(install() / "current.txt"); }},
        {"no version folder", [&] { writeText(install() / "current.txt", "0.4.8"); }},
        {"no KorvelMcp", [&] { fs::remove(versionFolder() / "KorvelMcp"); }},
    };
    for (const Case& c : cases) {
        // These two writes undo whatever the previous case spoiled, since the cases touch nothing
        // but current.txt and KorvelMcp.
        writeText(install() / "current.txt", kVersion);
        copyProgram(hubTool(), versionFolder() / "KorvelMcp");
        c.spoil();
        for (const char* program : {"korvel", "KorvelHub"}) {
            const LauncherRun run = runForErrors(program, {"list"});
            EXPECT_EQ(run.exitCode, 1) << c.name << " " << program;
            EXPECT_EQ(run.output, message) << c.name << " " << program;
        }
    }
    EXPECT_TRUE(fakeRuns().empty());
}

TEST_F(RootLaunchers, HubLauncherStartsTheHubAndReturnsAtOnce) {
    // The sleep and the exit code 1 both have to stay unseen by the caller: the launcher answers 0
    // while the hub is still running.
    behave(Json{{"KorvelHub", Json{{"sleepMs", 3000}, {"exit", 1}}}});
    const auto started = std::chrono::steady_clock::now();
    const LauncherRun run = this->run("KorvelHub", {"--hidden", "a b"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");  // the hub holds none of the launcher's streams
    // The limit is below the hub's sleep of 3000 ms, so a launcher that waited for the hub would
    // fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
    // The launcher does not wait, so the hub may log its run later. The loop gives it up to 200 *
    // 10 ms, about two seconds.
    for (int tries = 0; fakeRuns().empty() && tries < 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::vector<Json> runs = fakeRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].at("program").asString(), "KorvelHub");
    EXPECT_EQ(argsOf(runs[0]), (Args{"--hidden", "a b"}));
    EXPECT_EQ(runs[0].at("cwd").asString(), root.string());
}

TEST_F(RootLaunchers, HubLauncherShowsAFailureInADialogWhenItCan) {
    FakeZenity zenity(root / "zenity");
    zenity.answer(0);
    fs::remove(install() / "current.txt");
    const LauncherRun shown = runForErrors("KorvelHub", {});
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_EQ(shown.output, std::string(hub::kIncompleteInstallation) + "\n");
    EXPECT_EQ(zenity.runs(), std::vector<std::string>{"[\"--error\",\"--no-markup\",\"--title=Korvel Hub\",\"--text=" +
                                                      std::string(hub::kIncompleteInstallation) + "\"]"});

    ::unsetenv("DISPLAY");
    const LauncherRun unseen = runForErrors("KorvelHub", {});
    EXPECT_EQ(unseen.exitCode, 1);
    EXPECT_EQ(unseen.output, shown.output);
    // The count stays at the one dialog shown before: without a display the message goes to the
    // launcher's output alone.
    EXPECT_EQ(zenity.runs().size(), 1u);

    // The console launcher never asks the desktop.
    ::setenv("DISPLAY", ":77", 1);
    // The display is back and the installation is still incomplete, so an unchanged dialog count
    // is the console launcher's own doing.
    EXPECT_EQ(runForErrors("korvel", {}).exitCode, 1);
    EXPECT_EQ(zenity.runs().size(), 1u);
}

}  // namespace
}  // namespace korvel::testing

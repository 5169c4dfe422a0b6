/*
 * Runs the real korvel program against two fake engines and checks which engine program it starts,
 * with which arguments, in which folder, and what comes back. SetUp builds the engines, the
 * projects and the Hub's list; behaveEngines then tells the fakes what to do, and each fake logs
 * its run to one shared file. A test reads that log through onlyRun, which empties it for the next
 * case, or through runs() to show that nothing was started. Several tests end by comparing
 * hub.json with settingsBefore, since running a tool on a project must not change the Hub's
 * settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/hub.h"
#include "tests/cli/korvel_folder.h"
#include "tests/cli/korvel_terminal.h"
#include "tests/support/engine_folder.h"
#include "tests/support/project_folder.h"

namespace korvel::testing {
namespace {

namespace fs = std::filesystem;

// Usage errors carry this hint and go with exit code 2; other failures print their message alone
// and go with 1.
std::string usageError(const std::string& message) { return "korvel: " + message + ". Run 'korvel help' for usage.\n"; }

// Builds the array form in which a fake engine logs its arguments, for comparison by dumped text.
Json strings(const std::vector<std::string>& texts) {
    Json::Array array;
    for (const std::string& text : texts) array.emplace_back(text);
    return Json(array);
}

// Two ready engines, 1.2.0 chosen as the default and 1.3.0 newer, and these projects:
//   games/Orbit            pinned to 1.3.0, with Scripts/AI (no manifest) and Scripts/ai.lua
//   games/Orbit/Twin       two manifests (A.korvelproj, B.KORVELPROJ), with a folder Deep
//   games/Orbit/Odd        nothing that counts as a manifest: a folder Level.korvelproj, a file
//                          named only .korvelproj and a dangling link Gone.korvelproj
//   games/Solo             Solo.KorvelProj only
//   listed/Comet           in the Hub's list, unpinned
//   listed/Gone            in the Hub's list, folder deleted
//   empty                  no project up to the root
class EngineProgramCommands : public KorvelFolder {
protected:
    void SetUp() override {
        KorvelFolder::SetUp();
        older = root / "engines" / "e120";
        newer = root / "engines" / "e130";
        // Only the log path is set here, so an engine program run without further behaviour exits
        // with 0 and prints nothing.
        behaveEngines(Json());
        makeRunnableEngine(older, "1.2.0");
        makeRunnableEngine(newer, "1.3.0");
        hub::Hub hub(program, storage);
        hub.registerRuntime(older);
        hub.registerRuntime(newer);
        // The older engine is made the default so that a choice of the default can be told from a
        // choice of the newest.
        hub.setDefault(older);

        orbit = writeProject(root / "games" / "Orbit", "Orbit", 3, "1.3.0");
        fs::create_directories(root / "games" / "Orbit" / "Scripts" / "AI");
        writeFile(root / "games" / "Orbit" / "Scripts" / "ai.lua", "return {}\n");
        twin = root / "games" / "Orbit" / "Twin";
        writeFile(twin / "A.korvelproj", "korvel-project 3\nname \"A\"\n");
        writeFile(twin / "B.KORVELPROJ", "korvel-project 3\nname \"B\"\n");
        fs::create_directories(twin / "Deep");
        const fs::path odd = root / "games" / "Orbit" / "Odd";
        // A folder with a manifest's name: a search that looked at the name alone would stop here
        // instead of going on to Orbit.
        fs::create_directories(odd / "Level.korvelproj");
        writeFile(odd / ".korvelproj", "korvel-project 3\nname \"Hidden\"\n");
        // The link's target does not exist, so the name ends in .korvelproj but there is no file
        // behind it.
        fs::create_symlink(odd / "missing" / "Game.korvelproj", odd / "Gone.korvelproj");
        // The mixed-case extension checks that manifests are recognised whatever their case.
        solo = root / "games" / "Solo" / "Solo.KorvelProj";
        writeFile(solo, "korvel-project 3\nname \"Solo\"\n");
        comet = hub.track(writeProject(root / "listed" / "Comet", "Comet"), false).file;
        // The project has to exist while it is tracked; deleting it afterwards leaves an entry in
        // the list whose file is gone, which is a different failure from an unknown name.
        hub.track(writeProject(root / "listed" / "Gone", "Gone"), false);
        fs::remove_all(root / "listed" / "Gone");
        fs::create_directories(root / "empty");
        // Must stay last: the calls on the Hub above change hub.json, and the tests compare
        // against the text as korvel first finds it.
        settingsBefore = readText(storage / "hub.json");
    }

    // What each engine program does, by program name; they all log where the stand-ins beside
    // korvel do, so that runs() holds every run.
    void behaveEngines(Json behaviour) const {
        // The log path is added to whatever behaviour the test gives, because each call replaces
        // the whole fake-engine.json of both engines. Without it a second call would lose the
        // runs.
        behaviour.member("log") = engineLog().string();
        for (const fs::path& engine : {older, newer}) writeText(engine / "fake-engine.json", behaviour.dump());
    }

    fs::path engineLog() const { return program / "fake-engine.log"; }

    // The one run of an engine program since the last call, and the log emptied.
    Json onlyRun(const std::string& shown) const {
        const std::vector<Json> found = runs();
        // Removed before the count is checked, so that a failing case does not spill its runs into
        // the next one.
        fs::remove(engineLog());
        EXPECT_EQ(found.size(), 1u) << shown;
        // EXPECT_EQ does not stop the test, so an empty log must not reach front().
        return found.empty() ? Json() : found.front();
    }

    // older and newer are engine folders and twin is a project folder, while orbit, solo and comet
    // are the manifest files themselves, as korvel passes them on.
    fs::path older, newer, orbit, twin, solo, comet;
    std::string settingsBefore;
};

TEST_F(EngineProgramCommands, ProjectToolsRunTheWorkspaceOfThePinnedEngineWithTheUserArguments) {
    behaveEngines(Json{{"KorvelWorkspace", Json{{"exit", 7}}}});
    const fs::path cwd = root / "games" / "Orbit" / "Scripts" / "AI";
    for (const char* tool : {"info", "validate", "build", "capture", "scenario", "source", "scene"}) {
        // The unknown -x and the empty last argument must survive as they are; korvel interprets
        // none of these options for the tools.
        const KorvelRun run = this->run({tool, "--json", "--width", "640", "-x", ""}, "", cwd);
        EXPECT_EQ(run.exitCode, 7) << tool << run.errors;
        EXPECT_EQ(run.output + run.errors, "") << tool;
        const Json seen = onlyRun(tool);
        // Comparing the whole dump also fails on an extra member in the log. The working folder
        // stays the caller's, so that relative paths in the arguments keep their meaning.
        EXPECT_EQ(
            seen.dump(),
            Json({{"args", strings({"--cli", "1.3.0", orbit.string(), tool, "--json", "--width", "640", "-x", ""})},
                  {"cwd", cwd.string()},
                  {"program", "KorvelWorkspace"}})
                .dump())
            << tool;
    }
    // The project found is neither listed nor recorded.
    EXPECT_EQ(readText(storage / "hub.json"), settingsBefore);
}

// The option is cut out of the middle of the list and the arguments around it keep their order.
// The name comet finds the listed project Comet, which has no pin and so gets the default 1.2.0;
// Orbit's path gives 1.3.0.
TEST_F(EngineProgramCommands, TheProjectOptionIsTakenWhereverItStandsAndNotPassedOn) {
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> passed;
    } cases[] = {
        {{"scene", "apply", "ops.json", "--project", "comet", "--dry-run"},
         {"--cli", "1.2.0", comet.string(), "scene", "apply", "ops.json", "--dry-run"}},
        {{"capture", "--project", orbit.string(), "shot.png", "--timeout", "5"},
         {"--cli", "1.3.0", orbit.string(), "capture", "shot.png", "--timeout", "5"}},
    };
    for (const auto& c : cases) {
        const KorvelRun run = this->run(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        const Json seen = onlyRun(c.arguments.front());
        EXPECT_EQ(seen.at("args").dump(), strings(c.passed).dump());
        // The option selects a project but does not move the program into it: the folder is still
        // the one korvel was started in.
        EXPECT_EQ(seen.at("cwd").asString(), root.string());
    }
}

// The search stops at the first folder with a manifest. From Odd it goes on to Orbit, as nothing
// in Odd counts, while from Twin/Deep it stops at Twin with an error, although Orbit above has a
// single manifest. A relative path is taken from the working folder, and Twin/../Scripts is
// resolved first, so Twin's two manifests do not matter. Gone is listed without a file and Nowhere
// is not listed, hence the two messages.
TEST_F(EngineProgramCommands, TheProjectIsFoundAboveTheWorkingFolderOrFromTheProjectOption) {
    const fs::path games = root / "games";
    const struct {
        fs::path cwd;
        std::vector<std::string> options;
        fs::path manifest;  // empty: the command fails with `errors` and `exitCode`
        std::string errors;
        int exitCode;
    } cases[] = {
        {games / "Orbit" / "Scripts" / "AI", {}, orbit, "", 0},
        {games / "Orbit" / "Odd", {}, orbit, "", 0},
        {twin / "Deep",
         {},
         {},
         "korvel: Multiple .korvelproj files in " + twin.string() + ". Specify the full project file path.\n",
         1},
        {root, {"--project", (games / "Orbit" / "Scripts" / "ai.lua").string()}, orbit, "", 0},
        {games, {"--project", "Orbit/Scripts/AI"}, orbit, "", 0},
        {games, {"--project", "Orbit/Twin/../Scripts"}, orbit, "", 0},
        {root, {"--project", solo.string()}, solo, "", 0},
        {root, {"--project", "COMET"}, comet, "", 0},
        {root, {"--project", "Gone"}, {}, "korvel: The project file is unavailable\n", 1},
        {root, {"--project", "Nowhere"}, {}, "korvel: Project not found\n", 1},
        {root,
         {"--project", "korvel-project://open?repo=x"},
         {},
         "korvel: Use a local project path or a Hub project name\n",
         1},
        {root, {"--project", "korvel:x"}, {}, "korvel: Use a local project path or a Hub project name\n", 1},
        {root,
         {"--project", (root / "empty").string()},
         {},
         "korvel: No .korvelproj found in this directory or its parents\n",
         1},
        {root / "empty", {}, {}, usageError("Run inside a Korvel project or specify --project PROJECT"), 2},
        {root, {"--project"}, {}, usageError("Expected a value for --project"), 2},
        {root, {"--project", "--json"}, {}, usageError("Expected a value for --project"), 2},
        {root, {"--project", "a", "--project", "b"}, {}, usageError("Duplicate option --project"), 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"info"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // Labels a failure with the folder and the last option, as the command is `info` in each
        // row.
        const std::string shown = c.cwd.string() + " " + (c.options.empty() ? "" : c.options.back());
        const KorvelRun run = this->run(arguments, "", c.cwd);
        EXPECT_EQ(run.exitCode, c.exitCode) << shown << run.errors;
        EXPECT_EQ(run.errors, c.errors) << shown;
        EXPECT_EQ(run.output, "") << shown;
        if (c.manifest.empty()) {
            // This relies on onlyRun having emptied the log after the rows that did start an
            // engine.
            EXPECT_TRUE(runs().empty()) << shown;
        } else {
            const Json seen = onlyRun(shown);
            EXPECT_EQ(seen.at("program").asString(), "KorvelWorkspace") << shown;
            // Index 2 is the manifest, after --cli and the version.
            EXPECT_EQ(seen.at("args").asArray().at(2).asString(), c.manifest.string()) << shown;
        }
    }
    EXPECT_EQ(readText(storage / "hub.json"), settingsBefore);
}

// Unlike the project tools, these two run in the engine's folder, whatever the caller's folder is.
// The language server gets just the user's arguments: the project serves to pick its engine and is
// not passed on. The player gets --project with the full manifest path, put before the other
// arguments wherever the user wrote it.
TEST_F(EngineProgramCommands, TheLanguageServerAndThePlayerRunInTheirEngineFolder) {
    behaveEngines(Json{{"KorvelLsp", Json{{"exit", 3}}}, {"KorvelPlayer", Json{{"exit", 4}}}});
    const fs::path orbitFolder = root / "games" / "Orbit";
    const struct {
        fs::path cwd;
        std::vector<std::string> arguments;
        fs::path engine;
        std::vector<std::string> passed;
    } cases[] = {
        // Outside a project, or told to skip the search: the default engine, not the newest.
        {root / "empty", {"lsp", "--stdio"}, older, {"--stdio"}},
        {orbitFolder / "Scripts", {"lsp", "--version"}, newer, {"--version"}},
        {orbitFolder, {"lsp", "--default", "--format"}, older, {"--format"}},
        {root, {"lsp", "--stdio", "--project", (orbitFolder / "Scripts" / "ai.lua").string()}, newer, {"--stdio"}},
        {root, {"lsp", "--project", "comet"}, older, {}},
        // The player searches nothing: without the option it plays no project.
        {orbitFolder, {"play", "--fullscreen"}, older, {"--fullscreen"}},
        {root,
         {"play", "--fullscreen", "--project", orbitFolder.string(), "-w"},
         newer,
         {"--project", orbit.string(), "--fullscreen", "-w"}},
        {root, {"play", "--project", "comet"}, older, {"--project", comet.string()}},
    };
    for (const auto& c : cases) {
        const std::string shown = c.arguments.front() + " in " + c.cwd.string();
        const KorvelRun run = this->run(c.arguments, "", c.cwd);
        // Different exit codes for the two programs show that the code comes from the one that was
        // meant to run.
        EXPECT_EQ(run.exitCode, c.arguments.front() == "lsp" ? 3 : 4) << shown << run.errors;
        EXPECT_EQ(run.output + run.errors, "") << shown;
        const Json seen = onlyRun(shown);
        EXPECT_EQ(seen.dump(), Json({{"args", strings(c.passed)},
                                     {"cwd", c.engine.string()},
                                     {"program", c.arguments.front() == "lsp" ? "KorvelLsp" : "KorvelPlayer"}})
                                   .dump())
            << shown;
    }
}

// Both commands report a bad project just as the tools do, and a project that cannot be resolved
// does not fall back to the default engine. --default together with --project is refused, since
// each names a different way to pick the engine.
TEST_F(EngineProgramCommands, TheLanguageServerAndThePlayerRefuseWhatTheyCannotRun) {
    const struct {
        fs::path cwd;
        std::vector<std::string> arguments;
        std::string errors;
        int exitCode;
    } cases[] = {
        {root, {"lsp", "--default", "--project", "comet"}, usageError("Choose --project or --default"), 2},
        {root, {"lsp", "--project", "korvel:abc"}, "korvel: Use a local project path or a Hub project name\n", 1},
        {root,
         {"lsp", "--project", (root / "empty").string()},
         "korvel: No .korvelproj found in this directory or its parents\n",
         1},
        {twin / "Deep",
         {"lsp"},
         "korvel: Multiple .korvelproj files in " + twin.string() + ". Specify the full project file path.\n",
         1},
        {root, {"lsp", "--project"}, usageError("Expected a value for --project"), 2},
        {root, {"play", "--project", "Nowhere"}, "korvel: Project not found\n", 1},
        {root, {"play", "--project", "Gone"}, "korvel: The project file is unavailable\n", 1},
        {root, {"play", "--project", "x", "--project", "y"}, usageError("Duplicate option --project"), 2},
    };
    for (const auto& c : cases) {
        const std::string shown = c.arguments.front() + " " + c.arguments.back();
        const KorvelRun run = this->run(c.arguments, "", c.cwd);
        EXPECT_EQ(run.exitCode, c.exitCode) << shown;
        EXPECT_EQ(run.errors, c.errors) << shown;
        EXPECT_EQ(run.output, "") << shown;
    }
    // One check after the loop is enough, because no row may start a program.
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(readText(storage / "hub.json"), settingsBefore);
}

// No registered engine has version 9.9.9, and the two present ones must not be used in its place.
// The message names the version that is needed.
TEST_F(EngineProgramCommands, AMissingEngineFailsWithoutAnOfferToInstallIt) {
    const fs::path project = writeProject(root / "Pinned", "Pinned", 3, "9.9.9");
    const std::string missing = "korvel: Korvel 9.9.9 is required. Install it or locate a build in Installs.\n";
    const std::vector<std::string> commands[] = {
        {"capture", "shot.png"},
        {"lsp"},
        {"play", "--project", project.string()},
    };
    for (const auto& command : commands) {
        // The input would accept an offer if one were made, so an installation attempt would show
        // up as different output.
        const KorvelRun run = this->run(command, "y\n", root / "Pinned");
        EXPECT_EQ(run.exitCode, 1) << command.front();
        EXPECT_EQ(run.errors, missing) << command.front();
        EXPECT_EQ(run.output, "") << command.front();
        // On a terminal too the failure is all that is shown: nothing is asked.
        const TerminalRun onTerminal = runOnTerminal(program / "korvel", command, root / "Pinned");
        EXPECT_EQ(onTerminal.exitCode, 1) << command.front();
        // The terminal turns the final line feed into a carriage return and a line feed, so the
        // last character is cut off and both are added.
        EXPECT_EQ(onTerminal.shown, missing.substr(0, missing.size() - 1) + "\r\n") << command.front();
    }
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(readText(storage / "hub.json"), settingsBefore);

    // Without a project any ready engine would do, and there is none.
    hub::Hub hub(program, storage);
    // Comes after the comparison with settingsBefore, because korvel has to find both engines gone
    // from the stored settings.
    for (const fs::path& engine : {older, newer}) hub.forgetRuntime(engine);
    for (const char* word : {"lsp", "play"}) {
        // From the folder without a project there is no pin to name, so the message speaks of an
        // installation in general.
        const KorvelRun run = this->run({word}, "", root / "empty");
        EXPECT_EQ(run.exitCode, 1) << word;
        EXPECT_EQ(run.errors, "korvel: No usable Korvel installation. Install it or locate a build in Installs.\n");
    }
    EXPECT_TRUE(runs().empty());
}

// One command for each of the three engine programs: build runs the workspace, lsp the language
// server and play the player.
TEST_F(EngineProgramCommands, TheProgramsShareKorvelsStandardStreamsUnchanged) {
    // Bytes a terminal or a text mode would act on; the fake engine logs only UTF-8.
    const Json echo{{"echoInput", true}, {"stderr", "warn \x1B[1m\xC3\xA9\r\n"}};
    behaveEngines(Json{{"KorvelWorkspace", echo}, {"KorvelLsp", echo}, {"KorvelPlayer", echo}});
    constexpr char kInput[] = "Content-Length: 2\r\n\r\n{}\0\x1A\x1B[31m\x7F\r";
    // The input contains a zero byte, so the length has to be given: a string built from the
    // pointer alone would end there. The 1 taken off is the literal's own terminator.
    const std::string input(kInput, sizeof kInput - 1);
    for (const char* word : {"build", "lsp", "play"}) {
        const KorvelRun run = this->run({word}, input, root / "games" / "Orbit");
        EXPECT_EQ(run.exitCode, 0) << word << run.errors;
        // The fake echoes its input, so equality here covers both directions: standard input
        // reached it whole and standard output came back whole.
        EXPECT_EQ(run.output, input) << word;
        EXPECT_EQ(run.errors, "warn \x1B[1m\xC3\xA9\r\n") << word;
        EXPECT_EQ(onlyRun(word).at("input").asString(), input) << word;
    }
}

// With a terminal the engine program must hold it directly, not through pipes, and be in the
// foreground, or it could not read keys or receive Ctrl+C.
TEST_F(EngineProgramCommands, TheProgramsGetTheTerminalAndTheirExitCodeIsKorvels) {
    const Json onTerminal{{"terminal", true}, {"stdout", "from the engine\n"}, {"exit", 9}};
    behaveEngines(Json{{"KorvelWorkspace", onTerminal}, {"KorvelLsp", onTerminal}, {"KorvelPlayer", onTerminal}});
    const Json shared{{"foreground", true}, {"stderr", true}, {"stdin", true}, {"stdout", true}};
    for (const char* word : {"validate", "lsp", "play"}) {
        const TerminalRun run = runOnTerminal(program / "korvel", {word}, root / "games" / "Orbit");
        EXPECT_EQ(run.exitCode, 9) << word << run.shown;
        EXPECT_EQ(run.shown, "from the engine\r\n") << word;
        EXPECT_EQ(onlyRun(word).at("terminal").dump(), shared.dump()) << word;
    }
    // A program ended by a signal has no exit code of its own; korvel reports 128 plus the
    // signal's number, as shells do, here 143.
    behaveEngines(Json{{"KorvelWorkspace", Json{{"signal", 15}}}});
    EXPECT_EQ(this->run({"build"}, "", root / "games" / "Orbit").exitCode, 128 + 15);
}

}  // namespace
}  // namespace korvel::testing

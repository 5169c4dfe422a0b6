/*
 * Runs codexStatus and applyCodexAction against a fake codex found through PATH, with a hub
 * installed in a temporary folder. The fake keeps its servers, faults and call log as files, so a
 * test sets a state by writing the servers file, makes one command misbehave through the faults
 * file, and then compares the commands run and the entries stored. The cases hold that an action
 * looks at the current entry first and changes it only when its state fits the action.
 */
#include "runtimes/codex_integration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/hub.h"
#include "core/json.h"
#include "tests/runtimes/integration_home.h"
#include "tests/support/child_process.h"
#include "tests/support/failure.h"

namespace {

namespace fs = std::filesystem;
using hub::CodexAction;
using hub::CodexStatus;
using korvel::testing::failureOf;

constexpr const char* kPrevious = "Previous Korvel installation found. Use Reconnect or korvel codex reconnect.";
// Expected for a changed or unclassified entry, and also when Reconnect finds no entry at all.
constexpr const char* kCheck = "Check the 'korvel' server in Codex and refresh Integrations.";

// A hub installed under root/install, and the fake codex in root/agent keeping its state there.
class CodexIntegration : public korvel::testing::IntegrationHome {
protected:
    void SetUp() override {
        IntegrationHome::SetUp();
        installRoot = root / "install";
        programDir = makeInstallation(installRoot);
        agent = root / "agent";
        fs::create_directories(agent);
        // The link gives the fake the name that the PATH search looks for. PATH then holds this
        // folder alone, so a codex installed on the machine is not picked up from it.
        fs::create_symlink(korvel::testing::toolPath("fake_codex"), agent / "codex");
        ::setenv("PATH", agent.c_str(), 1);
    }

    // The hub gets the program folder, not the install root, so the launcher path that the tests
    // expect, installRoot/korvel, has to be worked out by the code under test.
    hub::Hub makeHub() const { return hub::Hub(programDir, root / "storage"); }

    // The entry as the fake's add command stores it, for a launcher and arguments.
    void registerEntry(const fs::path& launcher, korvel::Json::Array args, bool enabled = true) const {
        korvel::Json entry = korvel::Json::parse(R"({"name":"korvel","transport":{"type":"stdio"}})");
        entry.member("enabled") = enabled;
        entry.at("transport").member("command") = launcher.string();
        entry.at("transport").member("args") = korvel::Json(std::move(args));
        // The whole file is replaced by a list of one entry, so a second call in a test discards
        // the first entry.
        writeText(agent / "codex-servers.json", korvel::Json(korvel::Json::Array{entry}).dump());
    }

    void registerOurs() const { registerEntry(installRoot / "korvel", {"mcp"}); }

    // Each call overwrites the faults file, so one command misbehaves at a time: a fault for
    // remove ends an earlier one for add.
    void fault(const std::string& command, const std::string& kind) const {
        writeText(agent / "codex-faults.json", korvel::Json{{command, kind}}.dump());
    }

    // The log grows through a test, so an exact comparison also covers the commands run by earlier
    // codexStatus calls.
    std::string calls() const { return readText(agent / "codex-calls.log"); }
    std::string servers() const { return readText(agent / "codex-servers.json"); }

    // The -- ends codex's own arguments; the launcher and mcp after it are the command to
    // register.
    std::string addLine() const { return "mcp add korvel -- " + (installRoot / "korvel").string() + " mcp\n"; }

    fs::path installRoot;
    fs::path programDir;
    fs::path agent;
};

TEST_F(CodexIntegration, ConnectAddsTheEntryThatThenReadsAsConnected) {
    const hub::Hub hub = makeHub();
    EXPECT_EQ(hub::codexStatus(hub), CodexStatus::Absent);
    hub::applyCodexAction(hub, CodexAction::Connect);
    EXPECT_EQ(hub::codexStatus(hub), CodexStatus::Connected);
    // The first pair is codexStatus: get finds nothing, so list is asked to confirm that the entry
    // is absent. The second pair is Connect's own check before its add. After the add, get alone
    // answers the last status.
    EXPECT_EQ(calls(),
              "mcp get korvel --json\nmcp list --json\n"
              "mcp get korvel --json\nmcp list --json\n" +
                  addLine() + "mcp get korvel --json\n");
}

TEST_F(CodexIntegration, ActionsThatAreAlreadyDoneRunNoAddOrRemove) {
    const hub::Hub hub = makeHub();
    registerOurs();
    hub::applyCodexAction(hub, CodexAction::Connect);
    hub::applyCodexAction(hub, CodexAction::Reconnect);
    // Both actions run one get, find the entry connected and stop; list is needed only when get
    // gives no entry.
    EXPECT_EQ(calls(), "mcp get korvel --json\nmcp get korvel --json\n");
    // Without the servers file there is no entry, and without the old log the next comparison
    // covers Disconnect alone.
    fs::remove(agent / "codex-servers.json");
    fs::remove(agent / "codex-calls.log");
    hub::applyCodexAction(hub, CodexAction::Disconnect);
    EXPECT_EQ(calls(), "mcp get korvel --json\nmcp list --json\n");
}

TEST_F(CodexIntegration, DisconnectRemovesTheEntry) {
    const hub::Hub hub = makeHub();
    registerOurs();
    hub::applyCodexAction(hub, CodexAction::Disconnect);
    EXPECT_EQ(servers(), "[]");
    EXPECT_EQ(hub::codexStatus(hub), CodexStatus::Absent);
}

TEST_F(CodexIntegration, PreviousInstallationIsReplacedOnlyByReconnect) {
    const hub::Hub hub = makeHub();
    registerEntry(installRoot / "korvel", {"mcp", "--hub"});
    const std::string before = servers();
    EXPECT_EQ(hub::codexStatus(hub), CodexStatus::Previous);
    // The refusals come before Reconnect because that replaces the entry and ends the Previous
    // state.
    EXPECT_EQ(failureOf([&] { hub::applyCodexAction(hub, CodexAction::Connect); }), kPrevious);
    EXPECT_EQ(failureOf([&] { hub::applyCodexAction(hub, CodexAction::Disconnect); }), kPrevious);
    EXPECT_EQ(servers(), before);
    EXPECT_EQ(calls().find("add"), std::string::npos);
    hub::applyCodexAction(hub, CodexAction::Reconnect);
    EXPECT_NE(calls().find(addLine()), std::string::npos);
    // One entry is left, so the old one was replaced and not joined by a second.
    EXPECT_EQ(korvel::Json::parse(servers()).asArray().size(), 1u);
    EXPECT_EQ(hub::codexStatus(hub), CodexStatus::Connected);
}

TEST_F(CodexIntegration, EntriesLeftForTheUserRefuseEveryActionThatDoesNotFit) {
    const hub::Hub hub = makeHub();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        CodexStatus state;
        const char* connect;
        const char* disconnect;
        const char* reconnect;
    };
    const Case cases[] = {
        {"disabled", [&] { registerEntry(installRoot / "korvel", {"mcp"}, false); }, CodexStatus::Disabled,
         "Enable the 'korvel' server in Codex first.", "Enable the 'korvel' server in Codex first.",
         "Enable the 'korvel' server in Codex first."},
        {"changed", [&] { registerEntry("/usr/local/bin/korvel", {"mcp"}); }, CodexStatus::Changed, kCheck, kCheck,
         kCheck},
        {"listed but not readable",
         [&] {
             // A failed get can simply mean that there is no entry, so list decides. It still
             // names korvel here, and the entry must not pass for an absent one, or Connect would
             // add over it.
             registerOurs();
             fault("get", "fail");
         },
         CodexStatus::Unclassified, kCheck, kCheck, kCheck},
        {"absent", [&] {}, CodexStatus::Absent, korvel::testing::kNoFailure, korvel::testing::kNoFailure, kCheck},
    };
    for (const Case& c : cases) {
        // The last case's entry and fault would otherwise carry over; the absent case, for one,
        // needs a working get and no entry.
        fs::remove(agent / "codex-servers.json");
        fs::remove(agent / "codex-faults.json");
        c.prepare();
        EXPECT_EQ(hub::codexStatus(hub), c.state) << c.what;
        const std::string before = servers();
        EXPECT_EQ(failureOf([&] { hub::applyCodexAction(hub, CodexAction::Reconnect); }), c.reconnect) << c.what;
        EXPECT_EQ(failureOf([&] { hub::applyCodexAction(hub, CodexAction::Disconnect); }), c.disconnect) << c.what;
        EXPECT_EQ(servers(), before) << c.what;
        // With no entry Connect succeeds and adds one, so the check that nothing changed cannot
        // apply to it.
        if (c.state != CodexStatus::Absent) {
            EXPECT_EQ(failureOf([&] { hub::applyCodexAction(hub, CodexAction::Connect); }), c.connect) << c.what;
            EXPECT_EQ(servers(), before) << c.what;
        }
    }
}

TEST_F(CodexIntegration, ConnectNeedsTheLauncherAndTheMcpProgram) {
    const hub::Hub hub = makeHub();
    for (const fs::path& missing : {installRoot / "versions" / "1.0.0" / "KorvelMcp", installRoot / "korvel"}) {
        const fs::path aside = missing.string() + ".aside";
        fs::rename(missing, aside);
        // A file without an execute bit takes the program's place, so the check must ask for more
        // than existence. The real program waits under .aside and returns afterwards, which keeps
        // one program unusable at a time.
        writeText(missing, "no execute bit");
        EXPECT_EQ(failureOf([&] { hub::applyCodexAction(hub, CodexAction::Connect); }),
                  "Korvel MCP is missing. Repair the installation.");
        fs::rename(aside, missing);
    }
    EXPECT_EQ(calls().find("add"), std::string::npos);
}

TEST_F(CodexIntegration, RefusedAddOrRemoveFails) {
    const hub::Hub hub = makeHub();
    fault("add", "fail");
    EXPECT_EQ(failureOf([&] { hub::applyCodexAction(hub, CodexAction::Connect); }),
              "Could not update the Korvel MCP entry in Codex.");
    // Disconnect does nothing when there is no entry, so one must be registered for it to reach
    // the failing remove.
    registerOurs();
    fault("remove", "fail");
    EXPECT_EQ(failureOf([&] { hub::applyCodexAction(hub, CodexAction::Disconnect); }),
              "Could not update the Korvel MCP entry in Codex.");
}

TEST_F(CodexIntegration, StatusWithoutCodexIsNotFound) {
    ::setenv("PATH", (root / "nowhere").c_str(), 1);
    EXPECT_EQ(hub::codexStatus(makeHub()), CodexStatus::NotFound);
    ::setenv("KORVEL_CODEX", "codex", 1);
    // A relative choice fails in findCodex with another message than an empty search, yet both
    // read as NotFound.
    EXPECT_EQ(hub::codexStatus(makeHub()), CodexStatus::NotFound);
}

// Codex is there, so an installation whose root cannot be told is another failure, not a missing codex.
TEST_F(CodexIntegration, StatusOfABrokenInstallationIsUnclassified) {
    fs::remove(installRoot / "korvel");
    EXPECT_EQ(hub::codexStatus(makeHub()), CodexStatus::Unclassified);
    // The failure comes before codex is run, so no command is logged.
    EXPECT_EQ(calls(), "");
}

// Output that cannot be read fails every action with its message and changes nothing.
TEST_F(CodexIntegration, UnreadableAnswersChangeNothing) {
    const hub::Hub hub = makeHub();
    struct Case {
        const char* command;
        const char* fault;
        const char* message;
    };
    // A failing get has no row here because it only leads on to list; a failing list leaves the
    // question open and is an error.
    const Case cases[] = {
        {"get", "oversized", "Cannot read integration settings"},
        {"list", "oversized", "Cannot read integration settings"},
        {"list", "fail", "Cannot read integration settings"},
        {"get", "malformed", nullptr},
        {"list", "malformed", nullptr},
    };
    for (const Case& c : cases) {
        fault(c.command, c.fault);
        // The get rows have an entry to answer about. The list rows must have none, since list is
        // run only after get finds nothing.
        if (std::string(c.command) == "get") registerEntry("/usr/local/bin/korvel", {"mcp"});
        EXPECT_EQ(hub::codexStatus(hub), CodexStatus::Unclassified) << c.command << " " << c.fault;
        const std::string failure = failureOf([&] { hub::applyCodexAction(hub, CodexAction::Connect); });
        if (c.message) {
            EXPECT_EQ(failure, c.message) << c.command << " " << c.fault;
        } else {
            // A parse error carries the byte position, which depends on the output, so only the
            // fixed part of the text is matched.
            EXPECT_NE(failure.find(" at byte "), std::string::npos) << failure;
        }
        EXPECT_EQ(calls().find("add"), std::string::npos) << c.command << " " << c.fault;
        fs::remove(agent / "codex-servers.json");
    }
}

// The time-outs are fixed at 15 s, so each command's case is a test of its own.
TEST_F(CodexIntegration, LateGetAnswerFailsAndAddsNothing) {
    fault("get", "slow");
    EXPECT_EQ(failureOf([&] { hub::applyCodexAction(makeHub(), CodexAction::Connect); }),
              "Integration command timed out");
    // A time-out ends the action at once, unlike a failed get, after which list would still be
    // asked.
    EXPECT_EQ(calls(), "mcp get korvel --json\n");
}

TEST_F(CodexIntegration, LateListAnswerFailsAndAddsNothing) {
    fault("list", "slow");
    EXPECT_EQ(failureOf([&] { hub::applyCodexAction(makeHub(), CodexAction::Connect); }),
              "Integration command timed out");
    // The get found no entry and the list that should confirm it came too late, so absence is
    // unproven and no add may follow.
    EXPECT_EQ(calls(), "mcp get korvel --json\nmcp list --json\n");
}

}  // namespace

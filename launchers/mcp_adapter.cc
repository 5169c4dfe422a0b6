/*
 * Relays an agent's lines to a hosted server process and writes back the lines it answers with.
 * Once the init exchange is done, each accepted line first passes the handover check and is then
 * dispatched, so a line may be answered by a newer server than the one before it. The loop ends
 * when the input ends or a flush fails.
 */
#include "launchers/mcp_adapter.h"

#include <iostream>
#include <memory>
#include <string>

#include "core/install_layout.h"
#include "core/json.h"
#include "core/utf8.h"
#include "launchers/agent_input.h"
#include "launchers/backend_sessions.h"
#include "launchers/hosted_server.h"
#include "launchers/version_handover.h"
#include "platform/files.h"
#include "platform/handle.h"

namespace hub {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// Given to the Handle in place of a real close, so that destroying it leaves standard output open.
void keepOpen(int) noexcept {}

// The agent's output, flushed after every answered line.
class AgentOutput {
public:
    void line(const std::string& text) {
        pending_ += text;
        pending_ += '\n';
    }
    // The pending text is dropped even when the write fails, so false means that those answers are
    // lost.
    bool flush() {
        const bool written = korvel::platform::writeAll(output_, pending_);
        pending_.clear();
        return written;
    }

private:
    korvel::platform::Handle output_{kStandardOutput, keepOpen};
    std::string pending_;
};

}  // namespace

int runMcpAdapter(const std::filesystem::path& root, const std::vector<std::string>& arguments) {
    std::vector<std::string> serverArguments{"--hosted-v1"};
    serverArguments.insert(serverArguments.end(), arguments.begin(), arguments.end());
    // Declared first, so that the server is stopped before the backends.
    BackendSessions sessions;
    std::unique_ptr<HostedServer> server = startHostedServer(currentVersionDir(root), serverArguments);
    // A null state makes the server start a new session; a snapshot here would make it restore
    // one.
    exchangeWithServer(sessions, server->process(), korvel::Json{{"op", "init"}, {"state", korvel::Json()}},
                       "prepared");

    VersionHandover handover(root, serverArguments, std::cerr);

    AgentInput input(kStandardInput);
    AgentOutput output;
    for (std::string line; input.readLine(line);) {
        if (line.size() > AgentInput::kLineLimit || !korvel::isValidUtf8(line)) {
            output.line(kAgentLineRefused);
            output.flush();
            continue;
        }
        // Has to come before the exchange: the check may replace the server, and the process is
        // taken from the pointer afterwards.
        handover.check(server);
        const korvel::Json result =
            exchangeWithServer(sessions, server->process(), korvel::Json{{"line", line}, {"op", "dispatch"}}, "result");
        for (const korvel::Json& answer : result.at("lines").asArray()) output.line(answer.asString());
        if (!output.flush()) break;
    }
    return 0;
}

}  // namespace hub

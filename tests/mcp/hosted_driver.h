// Plays the MCP adapter towards a built KorvelMcp started with --hosted-v1: reads its lines,
// serves its host requests with the adapter's own code and real backends, and hands the
// backends on to the next server.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "launchers/backend_sessions.h"
#include "tests/mcp/mcp_server_fixture.h"

namespace korvel::testing {

class HostedBackends {
public:
    // Reads the server's lines until one has this op, serving every other as a host request.
    Json awaitOp(McpChild& server, const std::string& op) {
        for (;;) {
            const std::string line = server.readLine();
            if (line == "<none>") throw std::runtime_error("the server ended before " + op);
            const Json message = Json::parse(line);
            if (message.getString("op", "") == op) return message;
            requests.push_back(message);
            Json reply;
            try {
                reply = answer(message);
            } catch (const std::exception& failure) {
                reply = Json{{"error", failure.what()}};
            }
            server.send(reply.dump());
        }
    }

    // One agent line through the server: the lines of its result.
    std::vector<std::string> dispatch(McpChild& server, const std::string& line) {
        server.send(Json{{"line", line}, {"op", "dispatch"}}.dump());
        std::vector<std::string> lines;
        const Json result = awaitOp(server, "result");
        for (const Json& output : result.at("lines").asArray()) lines.push_back(output.asString());
        return lines;
    }

    std::size_t open() const { return sessions_.sessions.size(); }
    std::vector<Json> requests;

private:
    Json answer(const Json& request) { return hub::serveHostRequest(sessions_, request); }

    hub::BackendSessions sessions_;
};

}  // namespace korvel::testing

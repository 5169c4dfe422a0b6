// Plays the MCP adapter towards a built KorvelMcp started with --hosted-v1: reads its lines,
// serves its host requests with real backends, and hands the backends on to the next server.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "mcp/workspace_process.h"
#include "tests/mcp/mcp_server_fixture.h"

namespace korvel::testing {

class HostedBackends {
public:
    ~HostedBackends() {
        for (auto& [id, backend] : sessions_) backend->stop();
    }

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

    std::size_t open() const { return sessions_.size(); }
    std::vector<Json> requests;

private:
    Json answer(const Json& request) {
        const std::string op = request.getString("op", "");
        if (op == "open") {
            std::vector<std::string> args;
            for (const Json& arg : request.at("args").asArray()) args.push_back(arg.asString());
            auto backend = hub::WorkspaceProcess::start(
                {fromUtf8(request.at("exe").asString()), fromUtf8(request.at("cwd").asString()), args}, false);
            const std::string hello = backend->readLine(20000);
            sessions_[next_] = std::move(backend);
            return Json{{"hello", hello}, {"id", next_++}};
        }
        const auto found = sessions_.find(request.at("id").asInt());
        if (op == "close") {
            if (found != sessions_.end()) {
                found->second->stop();
                sessions_.erase(found);
            }
            return Json(Json::Object{});
        }
        if (found == sessions_.end()) throw std::runtime_error("Unknown workspace channel");
        if (op == "running") return Json{{"running", found->second->running()}};
        found->second->writeLine(request.at("line").asString(), 20000);
        return Json{{"line", found->second->readLine(20000)}};
    }

    std::map<std::int64_t, std::unique_ptr<hub::WorkspaceProcess>> sessions_;
    std::int64_t next_ = 1;
};

}  // namespace korvel::testing

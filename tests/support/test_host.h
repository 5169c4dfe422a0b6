// Plays the host's side of the hosted protocol for tests, over real pipes: a thread reads the
// server's lines and serves its host requests as the MCP adapter does, starting real workspace
// backends, unless a canned reply is set for the request's op.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/text.h"
#include "mcp/hosted_protocol.h"
#include "mcp/workspace_process.h"
#include "platform/names.h"
#include "platform/process.h"

namespace korvel::testing {

class TestHost {
public:
    TestHost() : toHost_(platform::makePipe()), toServer_(platform::makePipe()) {
        thread_ = std::thread([this] { serve(); });
    }
    ~TestHost() {
        toHost_.write.reset();
        thread_.join();
        for (auto& [id, backend] : sessions_) backend->stop();
    }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // The server's end.
    hub::mcp::LauncherChannel& channel() { return server_; }

    // Answers every request of this op with the reply instead of serving it.
    void cannedReply(const std::string& op, Json reply) {
        std::lock_guard lock(mutex_);
        canned_[op] = std::move(reply);
    }
    std::vector<Json> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::size_t openSessions() const {
        std::lock_guard lock(mutex_);
        return sessions_.size();
    }

private:
    void serve() {
        hub::mcp::LauncherChannel host(toHost_.read.get(), toServer_.write.get());
        for (;;) {
            Json request;
            try {
                request = host.read();
            } catch (const std::exception&) {
                return;
            }
            Json reply;
            try {
                reply = answer(request);
            } catch (const std::exception& failure) {
                reply = Json{{"error", failure.what()}};
            }
            host.send(reply);
        }
    }

    Json answer(const Json& request) {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        const std::string op = request.getString("op", "");
        if (auto found = canned_.find(op); found != canned_.end()) return found->second;
        if (op == "open") return open(request);
        if (op == "close") {
            if (auto found = sessions_.find(request.at("id").asInt()); found != sessions_.end()) {
                found->second->stop();
                sessions_.erase(found);
            }
            return Json(Json::Object{});
        }
        if (op == "request") {
            hub::WorkspaceProcess& backend = session(request);
            backend.writeLine(request.at("line").asString(), kReplyTimeoutMs);
            return Json{{"line", backend.readLine(kReplyTimeoutMs)}};
        }
        if (op == "running") return Json{{"running", session(request).running()}};
        throw std::runtime_error("Incompatible Korvel MCP adapter");
    }

    Json open(const Json& request) {
        const std::filesystem::path exe = fromUtf8(request.at("exe").asString());
        const std::filesystem::path cwd = fromUtf8(request.at("cwd").asString());
        std::vector<std::string> args;
        for (const Json& arg : request.at("args").asArray()) args.push_back(arg.asString());
        if (sessions_.size() >= 2 || exe != cwd / names::fileName(names::Program::Workspace) || args.empty() ||
            args[0] != "--stdio") {
            throw std::runtime_error("Incompatible Korvel MCP adapter");
        }
        const std::int64_t id = nextId_++;
        std::unique_ptr<hub::WorkspaceProcess> backend = hub::WorkspaceProcess::start({exe, cwd, args}, false);
        const std::string hello = backend->readLine(kHelloTimeoutMs);
        sessions_[id] = std::move(backend);
        return Json{{"hello", hello}, {"id", id}};
    }

    hub::WorkspaceProcess& session(const Json& request) {
        const auto found = sessions_.find(request.at("id").asInt());
        if (found == sessions_.end()) throw std::runtime_error("Unknown workspace channel");
        return *found->second;
    }

    static constexpr std::uint32_t kHelloTimeoutMs = 20000;
    static constexpr std::uint32_t kReplyTimeoutMs = 960000;

    platform::Pipe toHost_;
    platform::Pipe toServer_;
    hub::mcp::LauncherChannel server_{toServer_.read.get(), toHost_.write.get()};
    mutable std::mutex mutex_;
    std::map<std::string, Json> canned_;
    std::vector<Json> requests_;
    std::map<std::int64_t, std::unique_ptr<hub::WorkspaceProcess>> sessions_;
    std::int64_t nextId_ = 1;
    std::thread thread_;
};

}  // namespace korvel::testing

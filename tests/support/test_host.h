// Plays the host's side of the hosted protocol for tests, over real pipes: a thread reads the
// server's lines and serves its host requests with the MCP adapter's own code, starting real
// workspace backends, unless a canned reply is set for the request's op.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "launchers/backend_sessions.h"
#include "mcp/hosted_protocol.h"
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
        return sessions_.sessions.size();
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
        if (auto found = canned_.find(request.getString("op", "")); found != canned_.end()) return found->second;
        return hub::serveHostRequest(sessions_, request);
    }

    platform::Pipe toHost_;
    platform::Pipe toServer_;
    hub::mcp::LauncherChannel server_{toServer_.read.get(), toHost_.write.get()};
    mutable std::mutex mutex_;
    std::map<std::string, Json> canned_;
    std::vector<Json> requests_;
    hub::BackendSessions sessions_;
    std::thread thread_;
};

}  // namespace korvel::testing

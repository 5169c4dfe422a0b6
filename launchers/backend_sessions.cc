/*
 * Runs the hosted server's requests against workspace processes stored by id. An open checks the
 * command, starts the process and returns its hello line with the id; later requests look the
 * process up by that id. The processes belong to the map, so erasing an entry gives up the
 * adapter's hold on it.
 */
#include "launchers/backend_sessions.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text.h"
#include "launchers/hosted_server.h"
#include "platform/names.h"

namespace hub {

namespace {

constexpr std::uint32_t kHelloTimeoutMs = 20000;
// 16 minutes, applied separately to the write and the read of a request.
constexpr std::uint32_t kResponseTimeoutMs = 960000;

korvel::Json open(BackendSessions& sessions, const korvel::Json& message) {
    const std::filesystem::path exe = korvel::fromUtf8(message.at("exe").asString());
    const std::filesystem::path cwd = korvel::fromUtf8(message.at("cwd").asString());
    std::vector<std::string> args;
    for (const korvel::Json& arg : message.at("args").asArray()) args.push_back(arg.asString());
    // The checks come before the start, so a refused open launches no process and uses up no id.
    requireCompatibleAdapter(sessions.sessions.size() < BackendSessions::kMaxOpen);
    // Allows only the workspace program directly inside cwd. The paths are compared as written,
    // without resolving links.
    requireCompatibleAdapter(exe == cwd / korvel::names::fileName(korvel::names::Program::Workspace));
    requireCompatibleAdapter(!args.empty() && args.front() == "--stdio");

    const std::int64_t id = sessions.nextId++;
    // The right side of the assignment is evaluated first, so a start that throws leaves no null
    // entry in the map.
    std::unique_ptr<WorkspaceProcess>& backend = sessions.sessions[id] =
        WorkspaceProcess::start({exe, cwd, std::move(args)}, false);
    try {
        const std::string hello = backend->readLine(kHelloTimeoutMs);
        return korvel::Json{{"hello", hello}, {"id", id}};
    } catch (...) {
        // Without a hello line the backend is unusable; erasing it also frees its place under
        // kMaxOpen.
        backend->stop();
        sessions.sessions.erase(id);
        throw;
    }
}

WorkspaceProcess& session(BackendSessions& sessions, std::int64_t id) {
    const auto found = sessions.sessions.find(id);
    // The text the server has always been told for an unknown id.
    if (found == sessions.sessions.end()) throw std::out_of_range("invalid map<K, T> key");
    return *found->second;
}

}  // namespace

BackendSessions::~BackendSessions() {
    for (auto backend = sessions.rbegin(); backend != sessions.rend(); ++backend) backend->second->stop();
}

korvel::Json serveHostRequest(BackendSessions& sessions, const korvel::Json& message) {
    const std::string op = message.getString("op", "");
    if (op == "open") return open(sessions, message);
    const std::int64_t id = message.at("id").asInt();
    if (op == "close") {
        // Closing an unknown id still answers with an empty object, so a repeated close succeeds,
        // whereas running and request throw.
        if (const auto found = sessions.sessions.find(id); found != sessions.sessions.end()) {
            found->second->stop();
            sessions.sessions.erase(found);
        }
        return korvel::Json(korvel::Json::Object{});
    }
    WorkspaceProcess& backend = session(sessions, id);
    if (op == "running") return korvel::Json{{"running", backend.running()}};
    if (op == "request") {
        backend.writeLine(message.at("line").asString(), kResponseTimeoutMs);
        return korvel::Json{{"line", backend.readLine(kResponseTimeoutMs)}};
    }
    throw std::runtime_error(kIncompatibleAdapter);
}

}  // namespace hub

/*
 * Carries the requests of one backend session over one of two transports: a child process held
 * here, or a numbered channel that the host answers for. A nonzero channel_ selects the host, and
 * with neither there is no backend. Tool calls and status operations go through call, which closes
 * the session when the exchange itself fails but leaves it open when the backend merely answers
 * with an error. A backend comes from startBackend, or from setChannel for one the host already
 * runs, and tools_ is filled only with what validateCatalog accepts.
 */
#include "mcp/workspace.h"

#include <stdexcept>
#include <utility>

#include "cli/json_views.h"
#include "core/text.h"
#include "mcp/backend_error.h"

namespace hub::mcp {
namespace {

korvel::Json commandArguments(const korvel::LaunchCommand& command) {
    korvel::Json args = korvel::Json::Array{};
    for (const std::string& arg : command.args) args.push(korvel::Json(arg));
    return args;
}

bool isAbsoluteFile(const std::string& text) { return text.rfind('/', 0) == 0 && text.rfind("//", 0) != 0; }

}  // namespace

Workspace::Workspace(std::filesystem::path projectFile, Runtime runtime, LauncherChannel* host)
    : host_(host), projectFile_(std::move(projectFile)), runtime_(std::move(runtime)) {}

Workspace::Workspace(std::filesystem::path projectFile, Runtime runtime, bool readOnly, bool guest,
                     LauncherChannel* host)
    : Workspace(std::move(projectFile), std::move(runtime), host) {
    // Built through the constructor above, so a failure here runs the destructor, which closes
    // the backend already started.
    const WorkspaceHello hello = startBackend(backendCommand(runtime_, false, readOnly, guest));
    tools_ = validateCatalog(runtime_, hello);
}

std::unique_ptr<Workspace> Workspace::fromLauncher(const korvel::Json& active, bool guest, LauncherChannel& host) {
    const std::string& file = active.at("file").asString();
    std::filesystem::path projectFile = korvel::fromUtf8(file);
    // A guest session must name no file, and any other session needs an absolute one: "/work/a"
    // passes, while "a" and "//work/a" do not.
    if (guest ? !file.empty() : !isAbsoluteFile(file)) throw std::invalid_argument("Invalid workspace project");
    std::unique_ptr<Workspace> workspace(
        new Workspace(std::move(projectFile), parseRuntime(active.at("runtime")), &host));
    workspace->tools_ = validateCatalog(workspace->runtime_, active.at("hello"));
    const korvel::Json& id = active.at("id");
    // A null id leaves channel_ at 0: the engine and tools are known, but callTool reports
    // "disconnected" until a backend is started.
    if (!id.isNull()) workspace->setChannel(id);
    return workspace;
}

Workspace::~Workspace() { close(); }

korvel::Json Workspace::snapshot() const {
    // These are the members fromLauncher reads back. A directly run backend has no channel, so its
    // id is null and the receiver begins without a backend.
    return korvel::Json{{"file", korvel::toUtf8(projectFile_)},
                        {"hello", {{"protocol", 1}, {"tools", tools_}, {"version", runtime_.version}}},
                        {"id", channel_ != 0 ? korvel::Json(channel_) : korvel::Json()},
                        {"runtime", installJson(runtime_)}};
}

void Workspace::setChannel(const korvel::Json& id) {
    const std::int64_t channel = id.asInt();
    // 0 stands for "no channel" in hasBackend, request and close, so it cannot be accepted as a
    // number.
    if (channel <= 0) throw std::runtime_error("Invalid workspace channel");
    channel_ = channel;
}

WorkspaceHello Workspace::startBackend(const korvel::LaunchCommand& command) {
    if (host_ != nullptr) {
        const korvel::Json reply = host_->exchange(korvel::Json{{"args", commandArguments(command)},
                                                                {"cwd", korvel::toUtf8(command.cwd)},
                                                                {"exe", korvel::toUtf8(command.exe)},
                                                                {"op", "open"}});
        // The channel is kept before the hello is parsed, so that after a bad hello close still
        // has a channel to give back.
        setChannel(reply.at("id"));
        return korvel::Json::parse(reply.at("hello").asString());
    }
    // The new child is started before the old one is stopped, so a failed start leaves the old one
    // in place.
    std::unique_ptr<WorkspaceProcess> started = WorkspaceProcess::start(command, false);
    std::swap(process_, started);
    if (started) started->stop();
    return korvel::Json::parse(process_->readLine(kHelloTimeoutMs));
}

korvel::Json Workspace::request(const korvel::Json& request) {
    if (channel_ != 0) {
        const korvel::Json reply =
            host_->exchange(korvel::Json{{"id", channel_}, {"line", request.dump()}, {"op", "request"}});
        return korvel::Json::parse(reply.at("line").asString());
    }
    if (!process_ || !process_->running()) throw std::runtime_error("Workspace backend disconnected");
    process_->writeLine(request.dump(), kReplyTimeoutMs);
    return korvel::Json::parse(process_->readLine(kReplyTimeoutMs));
}

korvel::Json Workspace::call(const korvel::Json& request) {
    korvel::Json reply;
    try {
        reply = this->request(request);
        if (reply.contains("result")) return reply.at("result");
        if (!reply.contains("error") || !reply.contains("kind")) {
            throw std::runtime_error("Unexpected workspace backend response");
        }
    } catch (const std::exception& failure) {
        // After a time-out a late reply could still arrive and be read as the answer to the next
        // request, so the connection is not used again.
        close();
        throw backendError(failure.what(), "transport");
    }
    korvel::Json data = reply.contains("detail") ? reply.at("detail") : korvel::Json(korvel::Json::Object{});
    data.asObject();  // a detail that is not an object fails here, with the workspace left open
    // The reply's own kind replaces any kind inside the detail, since tryOp decides by it.
    data.member("kind") = korvel::Json(reply.at("kind").asString());
    throw BackendError(reply.at("error").asString(), std::move(data));
}

std::optional<korvel::Json> Workspace::tryOp(std::string_view op) {
    if (!hasBackend()) return std::nullopt;
    try {
        return call(korvel::Json{{"op", op}});
    } catch (const BackendError& failure) {
        if (failure.data().getString("kind", "") != "transport") throw;
        // A failed exchange has already made call close the workspace, so no backend is found
        // running here and the result is empty.
        if (!aliveOrClose() || op == "status") return std::nullopt;
        throw;
    }
}

korvel::Json Workspace::callTool(const std::string& name, const korvel::Json& arguments) {
    if (!hasBackend()) throw backendError("Reconnect with workspace_connect first.", "disconnected");
    return call(korvel::Json{{"args", arguments}, {"op", "call"}, {"tool", name}});
}

bool Workspace::running() {
    if (channel_ != 0) {
        return host_->exchange(korvel::Json{{"id", channel_}, {"op", "running"}}).at("running").asBool();
    }
    return process_ && process_->running();
}

bool Workspace::aliveOrClose() {
    if (running()) return true;
    close();
    return false;
}

void Workspace::close() noexcept {
    if (process_) std::exchange(process_, nullptr)->stop();
    if (channel_ != 0) {
        // Cleared before the host is asked, so the channel is gone even if the exchange throws,
        // and a second close sends nothing.
        const std::int64_t old = std::exchange(channel_, 0);
        try {
            host_->exchange(korvel::Json{{"id", old}, {"op", "close"}});
        } catch (const std::exception&) {
            // The host forgets the channel anyway, or is gone with it.
        }
    }
}

}  // namespace hub::mcp

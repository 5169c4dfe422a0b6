/*
 * Starts a version's MCP server as a child, checks its ready line and then talks to it in JSON
 * lines. A replacement server takes the session over through snapshot, init and prepared. During
 * an exchange the roles can turn round: the server may ask for workspace backends before it gives
 * the awaited answer, and serveHostRequest handles those requests.
 */
#include "launchers/hosted_server.h"

#include <exception>
#include <stdexcept>

#include "platform/names.h"

namespace hub {

namespace {

constexpr std::uint32_t kLineTimeoutMs = 20000;
constexpr std::uint32_t kResultTimeoutMs = 960000;
constexpr std::int64_t kProtocol = 1;

// A line that is not an object, or whose "op" is missing or no string, drives nothing.
std::string opOf(const korvel::Json& message) {
    if (message.kind() != korvel::Json::Kind::Object || !message.contains("op")) return {};
    const korvel::Json& op = message.at("op");
    return op.kind() == korvel::Json::Kind::String ? op.asString() : std::string();
}

}  // namespace

void requireCompatibleAdapter(bool condition) {
    if (!condition) throw std::runtime_error(kIncompatibleAdapter);
}

HostedServer::HostedServer(const std::filesystem::path& versionFolder, const std::vector<std::string>& arguments)
    : version_(versionFolder.filename().string()) {
    const korvel::LaunchCommand command{versionFolder / korvel::names::fileName(korvel::names::Program::Mcp),
                                        std::filesystem::current_path(), arguments};
    process_ = WorkspaceProcess::start(command, true);
    try {
        const korvel::Json ready = korvel::Json::parse(process_->readLine(kLineTimeoutMs));
        requireCompatibleAdapter(ready.getString("op", "") == "ready");
        // A missing protocol reads as 0 and fails like a wrong one.
        requireCompatibleAdapter(ready.getInt("protocol", 0) == kProtocol);
        requireCompatibleAdapter(ready.getString("version", "") == version_);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the child has to be stopped
        // here.
        process_->stop();
        throw;
    }
}

void HostedServer::takeOver(HostedServer& old) {
    // Nothing here stops the old server, so it is not shut down by a takeover that fails halfway.
    old.process().writeLine(korvel::Json{{"op", "snapshot"}}.dump(), kLineTimeoutMs);
    korvel::Json snapshot = korvel::Json::parseFrame(old.process().readLine(kLineTimeoutMs));
    requireCompatibleAdapter(opOf(snapshot) == "snapshot");
    requireCompatibleAdapter(snapshot.at("state").kind() == korvel::Json::Kind::Object);
    // Only the op changes; the state and any other members travel on as received.
    snapshot.member("op") = korvel::Json("init");
    process_->writeLine(snapshot.dump(), kLineTimeoutMs);
    requireCompatibleAdapter(opOf(korvel::Json::parse(process_->readLine(kLineTimeoutMs))) == "prepared");
}

HostedServer::~HostedServer() { process_->stop(); }

std::unique_ptr<HostedServer> startHostedServer(const std::filesystem::path& versionFolder,
                                                const std::vector<std::string>& arguments) {
    return std::make_unique<HostedServer>(versionFolder, arguments);
}

korvel::Json exchangeWithServer(BackendSessions& sessions, WorkspaceProcess& server, const korvel::Json& message,
                                std::string_view awaited) {
    // A result may take up to 16 minutes. The limit holds for each line read or written, not for
    // the whole exchange.
    const std::uint32_t timeoutMs = awaited == "result" ? kResultTimeoutMs : kLineTimeoutMs;
    server.writeLine(message.dump(), timeoutMs);
    for (;;) {
        korvel::Json line = korvel::Json::parseFrame(server.readLine(timeoutMs));
        // Awaiting "result", the server may send open and then request, each answered with one
        // line, before the result ends the loop.
        if (opOf(line) == awaited) return line;
        korvel::Json reply;
        try {
            reply = serveHostRequest(sessions, line);
        } catch (const std::exception& failure) {
            // A failed request becomes an error reply and the exchange goes on; failures on the
            // server's own pipe lie outside the try and leave the function.
            reply = korvel::Json{{"error", failure.what()}};
        }
        server.writeLine(reply.dump(), timeoutMs);
    }
}

}  // namespace hub

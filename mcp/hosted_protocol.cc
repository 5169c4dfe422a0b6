/*
 * Turns messages into lines and back over one pair of descriptors. An exchange sends a message and
 * takes the next line as its reply, with no identifier to match them, so two exchanges must not
 * overlap. A failed write and the end of input raise the same disconnect error.
 */
#include "mcp/hosted_protocol.h"

#include <stdexcept>

#include "platform/files.h"
#include "platform/pipe_wait.h"

namespace hub::mcp {
namespace {

[[noreturn]] void disconnected() { throw std::runtime_error("MCP launcher disconnected"); }

}  // namespace

std::string hostedLine(const HostedMessage& message) { return message.dump() + "\n"; }

HostedMessage parseLauncherMessage(std::string_view line) {
    korvel::Json message = korvel::Json::parseFrame(line);
    if (message.kind() != korvel::Json::Kind::Object) throw std::runtime_error("Invalid MCP launcher message");
    // An object with an "error" member never reaches the caller as a message, whatever else it
    // holds.
    if (message.contains("error")) throw std::runtime_error(message.at("error").asString());
    return message;
}

// A host that has gone must fail the send, not end the process with SIGPIPE.
void LauncherChannel::send(const HostedMessage& message) {
    // The result is true when the write failed.
    if (korvel::platform::writeAllQuietly(output_, hostedLine(message))) disconnected();
}

HostedMessage LauncherChannel::read() { return parseLauncherMessage(readLine()); }

HostedMessage LauncherChannel::exchange(const HostedMessage& message) {
    send(message);
    return read();
}

std::string LauncherChannel::readLine() {
    std::optional<std::string> line = nextLine();
    if (!line) disconnected();
    return std::move(*line);
}

LauncherChannel& standardLauncherChannel() {
    // Built on the first call and kept until exit, so the free functions below share one reader.
    static LauncherChannel channel(0, 1);
    return channel;
}

void sendToLauncher(const HostedMessage& message) { standardLauncherChannel().send(message); }

HostedMessage readLauncherMessage() { return standardLauncherChannel().read(); }

HostedMessage launcherExchange(const HostedMessage& message) { return standardLauncherChannel().exchange(message); }

}  // namespace hub::mcp

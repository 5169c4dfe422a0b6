#include "mcp/hosted_protocol.h"

#include <stdexcept>

#include "platform/files.h"
#include "platform/handle.h"
#include "platform/pipe_wait.h"

namespace hub::mcp {
namespace {

constexpr std::size_t kFrameLimit = 134217728;
constexpr std::size_t kReadPiece = 65536;

void keepOpen(int) noexcept {}

// The descriptor as the file helpers take it, left open afterwards.
korvel::platform::Handle borrowed(int descriptor) { return korvel::platform::Handle(descriptor, keepOpen); }

[[noreturn]] void disconnected() { throw std::runtime_error("MCP launcher disconnected"); }

}  // namespace

std::string hostedLine(const HostedMessage& message) { return message.dump() + "\n"; }

HostedMessage parseLauncherMessage(std::string_view line) {
    korvel::Json message = korvel::Json::parseFrame(line);
    if (message.kind() != korvel::Json::Kind::Object) throw std::runtime_error("Invalid MCP launcher message");
    if (message.contains("error")) throw std::runtime_error(message.at("error").asString());
    return message;
}

// A host that has gone must fail the send, not end the process with SIGPIPE.
void LauncherChannel::send(const HostedMessage& message) {
    if (korvel::platform::writeAllQuietly(output_, hostedLine(message))) disconnected();
}

HostedMessage LauncherChannel::read() { return parseLauncherMessage(readLine()); }

HostedMessage LauncherChannel::exchange(const HostedMessage& message) {
    send(message);
    return read();
}

// A line longer than a frame may be is kept only to its first byte past the limit, which the
// frame reader refuses; the rest up to its newline is read and dropped, so the next line is
// read whole.
std::string LauncherChannel::readLine() {
    const korvel::platform::Handle input = borrowed(input_);
    std::string line;
    bool cut = false;
    char piece[kReadPiece];
    for (;;) {
        const std::size_t newline = pending_.find('\n');
        const std::size_t take = newline == std::string::npos ? pending_.size() : newline;
        if (!cut) line.append(pending_, 0, std::min(take, kFrameLimit + 1 - line.size()));
        cut = line.size() > kFrameLimit;
        if (newline != std::string::npos) {
            pending_.erase(0, newline + 1);
            return line;
        }
        pending_.clear();
        const std::optional<std::size_t> got = korvel::platform::readSome(input, piece, sizeof piece);
        if (!got || *got == 0) disconnected();
        pending_.assign(piece, *got);
    }
}

LauncherChannel& standardLauncherChannel() {
    static LauncherChannel channel(0, 1);
    return channel;
}

void sendToLauncher(const HostedMessage& message) { standardLauncherChannel().send(message); }

HostedMessage readLauncherMessage() { return standardLauncherChannel().read(); }

HostedMessage launcherExchange(const HostedMessage& message) { return standardLauncherChannel().exchange(message); }

}  // namespace hub::mcp

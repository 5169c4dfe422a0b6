// The hosted protocol between KorvelMcp and its host: one compact JSON object a line, read as a
// frame of up to 128 MiB, and the strictly alternating host requests sent over it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "mcp/line_reader.h"

namespace hub::mcp {

// One message: a JSON object, written compact on one line.
using HostedMessage = korvel::Json;

// The message's line: its compact text and a newline.
std::string hostedLine(const HostedMessage& message);

// A line from the host (a carriage return before its newline may stay): the frame's object.
// Throws the reader's messages, "Invalid MCP launcher message" for anything but an object, and
// the text of an error reply.
HostedMessage parseLauncherMessage(std::string_view line);

// KorvelMcp's end of the channel, over two descriptors it does not own.
class LauncherChannel {
public:
    static constexpr std::size_t kFrameLimit = 134217728;

    // A line longer than a frame may be is kept only to its first byte past the limit, which the
    // frame reader refuses; the next line is read whole.
    LauncherChannel(int input, int output)
        : reader_(input, kFrameLimit, LineReader::LastLine::Dropped), output_(output) {}

    // Throws "MCP launcher disconnected" when the host no longer reads.
    void send(const HostedMessage& message);
    // The next message; throws "MCP launcher disconnected" at the end of input.
    HostedMessage read();
    // One host request: the message out, its reply in.
    HostedMessage exchange(const HostedMessage& message);
    // The next line as it came; nothing at the end of input.
    std::optional<std::string> nextLine() { return reader_.next(); }

private:
    std::string readLine();

    LineReader reader_;
    int output_;
};

// The channel on standard input and output.
LauncherChannel& standardLauncherChannel();

void sendToLauncher(const HostedMessage& message);
HostedMessage readLauncherMessage();
HostedMessage launcherExchange(const HostedMessage& message);

}  // namespace hub::mcp

#include "mcp/server.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "mcp/hosted_protocol.h"
#include "mcp/line_reader.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/session_bus.h"

namespace hub::mcp {
namespace {

// Agent lines are JSON texts of at most this many bytes; a longer one is never held whole.
constexpr std::size_t kAgentLineLimit = 16777216;
constexpr std::size_t kAgentNameLimit = 64;

[[noreturn]] void usage() {
    throw std::runtime_error("Use korvel mcp [--agent NAME] [--read-only] [--invite-file PATH]");
}

// The value after the option at index i, which must be there and not be empty.
std::string_view optionValue(int argc, char** argv, int& i) {
    if (i + 1 >= argc || argv[i + 1][0] == '\0') throw std::invalid_argument("Missing adapter option");
    return argv[++i];
}

}  // namespace

SessionOptions parseOptions(int argc, char** argv) {
    SessionOptions options;
    options.hosted = argc >= 2 && std::string_view(argv[1]) == "--hosted-v1";
    bool inviteGiven = false;
    for (int i = options.hosted ? 2 : 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--read-only") {
            options.readOnly = true;
        } else if (option == "--invite-file") {
            if (inviteGiven) usage();
            inviteGiven = true;
            options.inviteFile = std::string(optionValue(argc, argv, i));
        } else if (option == "--agent") {
            options.agent = optionValue(argc, argv, i);
            if (!korvel::isValidUtf8(options.agent)) throw std::runtime_error("Invalid UTF-8 path");
        } else {
            usage();
        }
    }
    if (options.agent.size() > kAgentNameLimit) throw std::invalid_argument("Use a short agent name");
    return options;
}

int run(int argc, char** argv) {
    const SessionOptions options = parseOptions(argc, argv);
    // The streams buffer on their own, and reading a line does not flush the output.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    if (options.hosted) {
        Session session(options, &standardLauncherChannel());
        session.runHosted();
        return 0;
    }
    Session session(options, nullptr);
    session.start();
    LineReader input(0, kAgentLineLimit, LineReader::LastLine::Kept);
    const korvel::platform::Handle output = borrowedDescriptor(1);
    while (const std::optional<std::string> line = input.next()) {
        std::string answer;
        for (const std::string& reply : session.processLine(*line)) answer.append(reply).push_back('\n');
        // One write per input line is its flush; a gone reader ends the session quietly.
        if (!answer.empty() && !korvel::platform::writeAll(output, answer)) break;
    }
    return 0;
}

}  // namespace hub::mcp

int mcpServerMain(int argc, char** argv) {
    korvel::platform::ignoreSigpipe();
    korvel::platform::adoptUserSessionBus();
    try {
        return hub::mcp::run(argc, argv);
    } catch (const std::exception& error) {
        std::fputs(error.what(), stderr);
        std::fputc('\n', stderr);
        return 1;
    }
}

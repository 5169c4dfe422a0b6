// The fake Korvel Cloud server (tools/fake_cloud_server) for tests: started on a free port of
// 127.0.0.1, over plain HTTP or over HTTPS with the test certificates, and its request log.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/launch.h"
#include "tests/support/child_process.h"
#include "tests/support/https_server.h"

namespace korvel::testing {

// A loopback port nothing listens on (it was free a moment ago).
inline int closedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("No loopback port is free");
    }
    ::close(probe);
    return ntohs(address.sin_port);
}

// ("METHOD TARGET", KEY=VALUE) pairs, as tools/fake_cloud_server takes them.
using CloudRules = std::vector<std::pair<std::string, std::string>>;

class FakeCloud {
public:
    // `certificates` null serves plain HTTP; `state` is the server's JSON state document.
    FakeCloud(const std::filesystem::path& folder, const TestCertificates* certificates, const CloudRules& rules = {},
              const std::optional<Json>& state = std::nullopt)
        : log_(folder / "cloud-requests.log"), job_(Job::create()), https_(certificates != nullptr) {
        std::filesystem::create_directories(folder);
        std::vector<std::string> args = {"--log", log_.string()};
        if (certificates != nullptr) {
            args.insert(args.end(), {"--cert", certificates->cert.string(), "--key", certificates->key.string()});
        }
        if (state) {
            const std::filesystem::path file = folder / "cloud-state.json";
            std::ofstream(file, std::ios::binary) << state->dump();
            args.insert(args.end(), {"--state", file.string()});
        }
        for (const auto& [request, setting] : rules) args.insert(args.end(), {"--rule", request, setting});
        platform::Handle output;
        process_ = launchProcess({toolPath("fake_cloud_server"), folder, args}, false, &output, CaptureStream::Output,
                                 {}, nullptr, &job_);
        const std::string line = readLine(output.get());
        if (!line.starts_with("port ")) throw std::runtime_error("The fake Cloud server did not start");
        port_ = std::stoi(line.substr(5));
    }

    int port() const { return port_; }
    std::string origin() const { return (https_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_); }

    // Every request logged so far, in order.
    std::vector<Json> requests() const {
        std::vector<Json> entries;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) entries.push_back(Json::parse(line));
        return entries;
    }

    std::set<std::int64_t> connections() const {
        std::set<std::int64_t> numbers;
        for (const Json& entry : requests()) numbers.insert(entry.at("connection").asInt());
        return numbers;
    }

    // The request's header lines that begin with `name` and a colon, ASCII case ignored.
    static std::vector<std::string> headers(const Json& entry, const std::string& name) {
        std::vector<std::string> found;
        for (const Json& line : entry.at("headers").asArray()) {
            const std::string& text = line.asString();
            if (text.size() > name.size() && text[name.size()] == ':' &&
                std::equal(name.begin(), name.end(), text.begin(),
                           [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
                found.push_back(text);
            }
        }
        return found;
    }

private:
    std::filesystem::path log_;
    Job job_;
    platform::Handle process_;
    bool https_;
    int port_ = 0;
};

}  // namespace korvel::testing

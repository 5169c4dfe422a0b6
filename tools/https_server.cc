// HTTPS test server: serves the files of a folder on 127.0.0.1 with the certificate it is given,
// answers CONNECT as a proxy does (TLS then runs inside the tunnel, so any host name can be
// served), plays scripted faults per request target, and logs every request as one JSON line
// {"connection", "method", "target", "headers"}.
//   https_server --cert PEM --key PEM --root DIR --log FILE [--rule TARGET KEY=VALUE]...
// Writes "port N" and a newline to standard output once it listens, then runs until killed.
// Rule keys, several per target allowed:
//   status=N         the status code (default 200, or 404 for a missing file)
//   header=LINE      one more response header line, such as "Location: /x"
//   body=TEXT        the body, in place of the file
//   length=N         the Content-Length to announce, whatever the body's real length
//   close-after=N    close the connection after N body bytes
//   stall-after=N    send N body bytes, then send nothing until the client goes away
//   pause-ms=N       wait this long before each piece of 16 KiB of the body
//   silent=1         answer nothing at all until the client goes away
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json.h"
#include "tools/support/http_wire.h"

namespace {

using korvel::tools::Channel;
using korvel::tools::Head;
using korvel::tools::logEntry;
using korvel::tools::parseHead;
using korvel::tools::reason;
using korvel::tools::RequestLog;

constexpr std::size_t kPiece = 16 * 1024;

struct Rule {
    std::optional<int> status;
    std::vector<std::string> headers;
    std::optional<std::string> body;
    std::optional<std::size_t> length;
    std::optional<std::size_t> closeAfter;
    std::optional<std::size_t> stallAfter;
    int pauseMs = 0;
    bool silent = false;
};

struct Options {
    std::string cert;
    std::string key;
    std::string root;
    std::string log;
    std::map<std::string, Rule> rules;
};

[[noreturn]] void fail(const std::string& message) { korvel::tools::fail("https_server", message); }

void addRule(Rule& rule, std::string_view setting) {
    const auto [key, value] = korvel::tools::splitSetting("https_server", setting);
    if (key == "status") {
        rule.status = std::stoi(value);
    } else if (key == "header") {
        rule.headers.push_back(value);
    } else if (key == "body") {
        rule.body = value;
    } else if (key == "length") {
        rule.length = std::stoull(value);
    } else if (key == "close-after") {
        rule.closeAfter = std::stoull(value);
    } else if (key == "stall-after") {
        rule.stallAfter = std::stoull(value);
    } else if (key == "pause-ms") {
        rule.pauseMs = std::stoi(value);
    } else if (key == "silent") {
        rule.silent = value == "1";
    } else {
        fail("unknown rule key: " + key);
    }
}

Options parseOptions(int argc, char** argv) {
    Options options;
    korvel::tools::readOptions("https_server", argc, argv, [&options](std::string_view name, auto next) {
        if (name == "--cert") {
            options.cert = next();
        } else if (name == "--key") {
            options.key = next();
        } else if (name == "--root") {
            options.root = next();
        } else if (name == "--log") {
            options.log = next();
        } else if (name == "--rule") {
            const std::string target = next();
            addRule(options.rules[target], next());
        } else {
            return false;
        }
        return true;
    });
    if (options.cert.empty() || options.key.empty() || options.root.empty() || options.log.empty()) {
        fail("usage: https_server --cert PEM --key PEM --root DIR --log FILE [--rule TARGET KEY=VALUE]...");
    }
    return options;
}

// The file a target names below the root; none for a target that could leave it.
std::optional<std::string> fileOf(const Options& options, const std::string& target) {
    if (!target.starts_with('/') || target.find("..") != std::string::npos || target.find('?') != std::string::npos) {
        return std::nullopt;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(options.root + target, error)) return std::nullopt;
    return options.root + target;
}

class BodySource {
public:
    BodySource(const Options& options, const Rule* rule, const std::string& target) {
        if (rule != nullptr && rule->body) {
            text_ = *rule->body;
            size_ = text_.size();
        } else if (std::optional<std::string> path = fileOf(options, target)) {
            file_.open(*path, std::ios::binary | std::ios::ate);
            size_ = static_cast<std::size_t>(file_.tellg());
            file_.seekg(0);
        } else {
            missing_ = true;
        }
    }

    bool missing() const { return missing_; }
    std::size_t size() const { return size_; }

    std::string piece(std::size_t offset, std::size_t count) {
        if (!file_.is_open()) return text_.substr(offset, count);
        std::string bytes(count, '\0');
        file_.read(bytes.data(), static_cast<std::streamsize>(count));
        return bytes;
    }

private:
    std::string text_;
    std::ifstream file_;
    std::size_t size_ = 0;
    bool missing_ = false;
};

// Answers one request; false when the connection is to end.
bool respond(Channel& channel, const Options& options, const Head& head) {
    const auto found = options.rules.find(head.target);
    const Rule* rule = found == options.rules.end() ? nullptr : &found->second;
    if (rule != nullptr && rule->silent) {
        channel.waitForPeerToLeave();
        return false;
    }
    BodySource body(options, rule, head.target);
    const int status = rule != nullptr && rule->status ? *rule->status : (body.missing() ? 404 : 200);
    const std::size_t length = rule != nullptr && rule->length ? *rule->length : body.size();
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    if (status != 304) response += "Content-Length: " + std::to_string(length) + "\r\n";
    if (rule != nullptr) {
        for (const std::string& header : rule->headers) response += header + "\r\n";
    }
    response += "\r\n";
    if (!channel.send(response)) return false;

    std::size_t limit = body.size();
    if (rule != nullptr && rule->closeAfter) limit = std::min(limit, *rule->closeAfter);
    if (rule != nullptr && rule->stallAfter) limit = std::min(limit, *rule->stallAfter);
    for (std::size_t sent = 0; sent < limit;) {
        if (rule != nullptr && rule->pauseMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(rule->pauseMs));
        }
        const std::size_t count = std::min(kPiece, limit - sent);
        if (!channel.send(body.piece(sent, count))) return false;
        sent += count;
    }
    if (rule != nullptr && rule->stallAfter) {
        channel.waitForPeerToLeave();
        return false;
    }
    return !(rule != nullptr && rule->closeAfter) && length == body.size();
}

void serve(int socket, int connection, SSL_CTX* context, const Options& options, RequestLog& log) {
    char first = 0;
    if (::recv(socket, &first, 1, MSG_PEEK) == 1 && first == 'C') {
        Channel plain(socket, nullptr);
        std::optional<std::string> text = plain.readHead();
        if (!text) {
            ::close(socket);
            return;
        }
        log.add(logEntry(connection, parseHead(*text)));
        if (!plain.send("HTTP/1.1 200 Connection established\r\n\r\n")) {
            ::close(socket);
            return;
        }
    }
    SSL* tls = SSL_new(context);
    SSL_set_fd(tls, socket);
    if (SSL_accept(tls) == 1) {
        Channel channel(socket, tls);
        while (std::optional<std::string> text = channel.readHead()) {
            const Head head = parseHead(*text);
            log.add(logEntry(connection, head));
            if (!respond(channel, options, head)) break;
        }
    } else {
        log.add(korvel::Json{{"connection", connection}, {"tls", "refused"}});
    }
    SSL_free(tls);
    ::close(socket);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    RequestLog log(options.log);

    SSL_CTX* context = korvel::tools::serverContext(options.cert, options.key);
    const int listener = korvel::tools::listenOnLoopback();

    int connections = 0;
    for (;;) {
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        std::thread(serve, socket, ++connections, context, std::cref(options), std::ref(log)).detach();
    }
}

// What the test servers share: a loopback listener, a request log of JSON lines, the request
// head parser and a channel that is a plain socket or a TLS session.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"

namespace korvel::tools {

constexpr std::size_t kHeadLimit = 64 * 1024;

[[noreturn]] inline void fail(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    std::exit(2);
}

// Splits a rule setting "KEY=VALUE".
inline std::pair<std::string, std::string> splitSetting(const char* program, std::string_view setting) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string_view::npos) fail(program, "rule without '=': " + std::string(setting));
    return {std::string(setting.substr(0, equals)), std::string(setting.substr(equals + 1))};
}

// Hands each option name to handle(name, next), where next() takes the option's next value;
// an option handle() does not know (it returns false) ends the program.
template <typename Handle>
void readOptions(const char* program, int argc, char** argv, Handle handle) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) fail(program, "missing value after " + std::string(name));
            return argv[++i];
        };
        if (!handle(name, next)) fail(program, "unknown option " + std::string(name));
    }
}

class RequestLog {
public:
    explicit RequestLog(const std::string& path)
        : descriptor_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {
        if (descriptor_ < 0) fail("server", "cannot open the log " + path);
    }

    void add(const Json& entry) {
        const std::string line = entry.dump() + "\n";
        std::lock_guard<std::mutex> lock(mutex_);
        if (::write(descriptor_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            fail("server", "cannot write the log");
        }
    }

private:
    int descriptor_;
    std::mutex mutex_;
};

struct Head {
    std::string method;
    std::string target;
    std::vector<std::string> headers;

    // The value of the first header of that name (ASCII case ignored), if any.
    std::optional<std::string> header(std::string_view name) const {
        for (const std::string& line : headers) {
            const std::size_t colon = line.find(':');
            if (colon != name.size()) continue;
            bool same = true;
            for (std::size_t i = 0; i < colon && same; ++i) {
                same = std::tolower(static_cast<unsigned char>(line[i])) ==
                       std::tolower(static_cast<unsigned char>(name[i]));
            }
            if (same)
                return line.substr(line.find_first_not_of(' ', colon + 1) == std::string::npos
                                       ? line.size()
                                       : line.find_first_not_of(' ', colon + 1));
        }
        return std::nullopt;
    }
};

// Splits "METHOD TARGET VERSION" and the header lines of one request head.
inline Head parseHead(std::string_view text) {
    Head head;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 2;
        if (line.empty()) break;
        if (first) {
            const std::size_t space = line.find(' ');
            const std::size_t second = line.find(' ', space + 1);
            head.method = std::string(line.substr(0, space));
            head.target = std::string(line.substr(space + 1, second - space - 1));
            first = false;
        } else {
            head.headers.emplace_back(line);
        }
    }
    return head;
}

inline Json logEntry(int connection, const Head& head) {
    Json::Array headers;
    for (const std::string& header : head.headers) headers.emplace_back(header);
    return Json{
        {"connection", connection}, {"method", head.method}, {"target", head.target}, {"headers", std::move(headers)}};
}

// Either side of a connection: the plain socket, or TLS over it.
class Channel {
public:
    Channel(int socket, SSL* tls) : socket_(socket), tls_(tls) {}

    // The request head up to its blank line, or none when the peer goes or sends too much.
    std::optional<std::string> readHead() {
        std::string head;
        char byte;
        while (head.size() < kHeadLimit) {
            if (receive(&byte, 1) != 1) return std::nullopt;
            head += byte;
            if (head.ends_with("\r\n\r\n")) return head;
        }
        return std::nullopt;
    }

    // Exactly `size` bytes, or none when the peer goes first.
    std::optional<std::string> readExact(std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t got = 0; got < size;) {
            const int count = receive(bytes.data() + got, static_cast<int>(std::min<std::size_t>(size - got, 65536)));
            if (count <= 0) return std::nullopt;
            got += static_cast<std::size_t>(count);
        }
        return bytes;
    }

    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const int sent = tls_ != nullptr
                                 ? SSL_write(tls_, bytes.data(), static_cast<int>(bytes.size()))
                                 : static_cast<int>(::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL));
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    void waitForPeerToLeave() {
        char byte;
        while (receive(&byte, 1) > 0) {
        }
    }

private:
    int receive(char* buffer, int size) {
        return tls_ != nullptr ? SSL_read(tls_, buffer, size) : static_cast<int>(::recv(socket_, buffer, size, 0));
    }

    int socket_;
    SSL* tls_;
};

inline const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// A TLS context over the certificate chain and key. Exits on failure.
inline SSL_CTX* serverContext(const std::string& cert, const std::string& key) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_use_certificate_chain_file(context, cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        fail("server", "cannot load the certificate and key");
    }
    return context;
}

// Listens on a free port of 127.0.0.1 and writes "port N" and a newline to standard output.
inline int listenOnLoopback() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        fail("server", "cannot listen on 127.0.0.1");
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    return listener;
}

}  // namespace korvel::tools

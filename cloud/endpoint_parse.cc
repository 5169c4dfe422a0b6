/*
 * Reduces a server address to one normal form and reads Cloud settings from the environment.
 * parseServerUrl lowercases the text, takes off the scheme and the port, checks the remainder as a
 * host name and rebuilds the origin from those parts. Origins are compared as plain text, so two
 * spellings of one server have to end in the same string.
 */
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "cloud/endpoint.h"
#include "core/utf8.h"

namespace korvel::cloud {

namespace {

[[noreturn]] void grammarError() {
    throw std::runtime_error("Use an HTTPS server address without a path or credentials");
}

bool isHostByte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

std::uint16_t parsePort(std::string_view digits) {
    if (digits.empty()) grammarError();
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') grammarError();
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Tested after each digit, so value is at most 655359 here and cannot wrap, however many
        // digits follow.
        if (value > 65535) grammarError();
    }
    if (value == 0 || value > 65535) grammarError();
    return static_cast<std::uint16_t>(value);
}

// Walks the labels between the dots and returns after the one that no dot follows. "a..b" fails on
// its empty middle label.
void checkLabels(std::string_view host) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = host.find('.', start);
        std::string_view label =
            host.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') grammarError();
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

}  // namespace

Endpoint parseServerUrl(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // One trailing slash is accepted. A second one, or a path, leaves a "/" behind that isHostByte
    // or parsePort refuses.
    if (!text.empty() && text.back() == '/') text.pop_back();
    Endpoint ep;
    std::string_view rest(text);
    if (rest.size() > 7 && rest.starts_with("https://")) {
        ep.https = true;
        rest.remove_prefix(8);
    } else if (rest.size() >= 7 && rest.starts_with("http://")) {
        ep.https = false;
        rest.remove_prefix(7);
    } else {
        grammarError();
    }
    const std::uint16_t defaultPort = ep.https ? 443 : 80;
    ep.port = defaultPort;
    // Everything after the first colon must be a port, so "user:pw@host" fails in parsePort, while
    // "user@host" fails at the "@" in the host check.
    if (std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        ep.port = parsePort(rest.substr(colon + 1));
        rest = rest.substr(0, colon);
    }
    if (rest.empty() || rest.size() > 253 || rest.back() == '.') grammarError();
    for (char c : rest) {
        if (!isHostByte(c)) grammarError();
    }
    checkLabels(rest);
    ep.host = std::string(rest);
    ep.loopback = ep.host == "127.0.0.1" || ep.host == "localhost";
    if (!ep.https && !ep.loopback) throw std::runtime_error("Korvel Cloud allows HTTP only on 127.0.0.1 or localhost");
    ep.origin = (ep.https ? "https://" : "http://") + ep.host;
    // The default port is left out, so an HTTPS address with ":443" and one without it give the
    // same origin, while ":8443" is kept.
    if (ep.port != defaultPort) ep.origin += ":" + std::to_string(ep.port);
    return ep;
}

std::string readEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return {};
    std::string_view text(value);
    // The limit counts characters as UTF-16 environments do, not bytes.
    if (korvel::utf16Length(text) >= 4096) throw std::runtime_error("Oversized Korvel Cloud environment setting");
    // Where char is signed, a byte of 0x80 or more is negative and fails the first test; where it
    // is unsigned, it fails the second.
    for (char c : text) {
        if (c < 33 || c > 126) throw std::runtime_error("Invalid Korvel Cloud environment setting");
    }
    return std::string(text);
}

bool serverOverridden() {
    const char* value = std::getenv("KORVEL_CLOUD_URL");
    return value != nullptr && *value != '\0';
}

}  // namespace korvel::cloud

// Kept-alive HTTP exchanges for the Korvel Cloud client: a session owns one libcurl handle and
// its connection, and each exchange on it is one request with a method, headers and a body
// that is written and read in pieces. The transfer rules of platform/http.h hold here too.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"

namespace korvel::platform {

struct HttpSessionOptions {
    std::string userAgent;
    HttpTimeouts timeouts;
    bool allowHttp = false;  // plain http besides https
    bool direct = false;     // never through a proxy; otherwise https_proxy and no_proxy apply
};

class HttpSession {
public:
    // Throws HttpError(Setup).
    explicit HttpSession(HttpSessionOptions options);
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;
    ~HttpSession();

    struct Handles;

private:
    friend class HttpExchange;
    HttpSessionOptions options_;
    std::unique_ptr<Handles> handles_;
    bool busy_ = false;
};

struct HttpExchangeRequest {
    std::string_view method;  // sent as it stands
    std::string_view url;     // absolute, sent as it stands
    // Complete "Name: value" lines; the exchange keeps copies it zeroes before freeing them.
    const std::vector<std::string>* headers = nullptr;
    std::uint64_t bodyLength = 0;
    // Replaces the session's time-outs when not zero.
    std::chrono::milliseconds timeout{0};
    const std::atomic<bool>* cancel = nullptr;  // the caller's stop flag, polled while waiting
};

// One request on a session, from its head being sent until it is dropped; one at a time.
class HttpExchange {
public:
    // Connects when needed and sends the head. Throws HttpError: Setup, Cancelled, or Request
    // when the server could not be reached (resolving, connecting, TLS, sending).
    HttpExchange(HttpSession& session, const HttpExchangeRequest& request);
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;
    ~HttpExchange();

    // Sends up to `size` body bytes; returns how many were taken, 0 when the transfer has ended.
    // Throws HttpError(Body) when the upload broke off.
    std::size_t write(const char* data, std::size_t size);
    // Waits for the final response head and returns its status. Throws HttpError(Response).
    long receive();
    // Up to `capacity` body bytes; 0 at its end. Throws HttpError(Body).
    std::size_t read(char* buffer, std::size_t capacity);

    struct Transfer;

private:
    std::unique_ptr<Transfer> transfer_;
};

}  // namespace korvel::platform

// The one HTTPS transfer of the system: a request whose response body is pulled in pieces.
// Peer and host are always verified, only https is spoken (HTTP/1.1), redirects are never
// followed, no cookies, .netrc or built-in authentication are used, nothing is ever traced,
// and no header is sent but Host and the caller's. SSL_CERT_FILE, when set, names the one
// trust store; proxies come from the environment (https_proxy, no_proxy).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace korvel::platform {

struct HttpTimeouts {
    std::chrono::milliseconds connect;  // name resolution and connection, TLS included
    std::chrono::milliseconds receive;  // the longest wait for any progress afterwards
};

struct HttpRequest {
    std::string url;  // an absolute https URL, sent as it stands
    std::string userAgent;
    HttpTimeouts timeouts;
    const std::atomic<bool>* cancel = nullptr;  // the caller's stop flag, polled while waiting
};

enum class HttpFailure {
    Setup,      // the transfer could not be prepared
    Request,    // resolving, connecting, TLS or sending failed
    Response,   // the request went out but no response head came back
    Body,       // the body broke off, or stalled beyond the time-out
    Cancelled,  // the caller's flag was set
};

class HttpError : public std::runtime_error {
public:
    explicit HttpError(HttpFailure failure) : std::runtime_error("HTTPS transfer failed"), failure_(failure) {}
    HttpFailure failure() const noexcept { return failure_; }

private:
    HttpFailure failure_;
};

// One GET, open from the response head on until its body is read or the object is dropped.
class HttpResponse {
public:
    // Sends the request and waits for the final response head. Throws HttpError.
    static HttpResponse get(const HttpRequest& request);

    HttpResponse(HttpResponse&& other) noexcept;
    HttpResponse& operator=(HttpResponse&& other) noexcept;
    ~HttpResponse();

    long status() const;

    // Up to capacity bytes of the body; 0 at its end. Throws HttpError.
    std::size_t read(void* buffer, std::size_t capacity);

    struct Transfer;

private:
    explicit HttpResponse(std::unique_ptr<Transfer> transfer) noexcept;
    std::unique_ptr<Transfer> transfer_;
};

}  // namespace korvel::platform

// One checked request to the Korvel Cloud REST service, and the JSON call built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cloud/endpoint.h"
#include "cloud/session.h"
#include "core/json.h"

namespace korvel::platform {
class HttpExchange;
}

namespace korvel::cloud {

// Order of use: construct (checks everything, then sends the head), write the body, receive,
// readBody, destroy.
class Request {
public:
    // `token` may be empty only for the sign-in request; the caller keeps its text alive for
    // the life of the request. `raw` marks an octet-stream body; `timeoutMs` 0 keeps the
    // session's time-outs.
    Request(const Endpoint& endpoint, std::string_view method, std::string_view path, std::string_view token,
            std::uint64_t bodyLength, bool raw, std::uint32_t timeoutMs);
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request();

    // Hands over up to `size` body bytes; returns how many were taken, 0 when the upload broke off.
    std::size_t write(const char* data, std::size_t size);
    // Waits for the reply; a status outside 200..299 throws HttpError.
    void receive();
    // The rest of the reply body; more than `limit` bytes throws.
    std::string readBody(std::uint64_t limit);

    int status() const noexcept { return status_; }
    std::string_view token() const noexcept { return token_; }

private:
    Session own_;
    std::unique_ptr<platform::HttpExchange> exchange_;
    std::string_view token_;
    int status_ = 0;
};

// The text shown after a failed signed-in request: the reply's short one-line "error", never
// holding the token; empty otherwise. Never throws.
std::string errorText(Request& request) noexcept;
// The text shown after a failed request without token. Never throws.
std::string signInError(Request& request, int status) noexcept;

// One JSON request: a null body sends none, an empty reply gives null.
Json call(const Endpoint& endpoint, std::string_view method, std::string_view path, const Json& body,
          std::string_view token);

}  // namespace korvel::cloud

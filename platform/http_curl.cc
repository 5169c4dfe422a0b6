/*
 * Runs a single GET as one exchange on a session of its own. Building the Transfer does the
 * connecting, sending and waiting for the status; read then pulls the body from that same
 * exchange.
 */
#include "platform/http.h"

#include <utility>

#include "platform/http_session.h"

namespace korvel::platform {

struct HttpResponse::Transfer {
    explicit Transfer(const HttpRequest& request)
        : session(HttpSessionOptions{request.userAgent, request.timeouts, false, false}),
          exchange(session, HttpExchangeRequest{"GET", request.url, nullptr, 0, {}, request.cancel}),
          status(exchange.receive()) {}

    // The exchange borrows the session, so the session is declared first; members are destroyed in
    // reverse, which ends the exchange before its session goes.
    HttpSession session;
    HttpExchange exchange;
    long status;
};

HttpResponse::HttpResponse(std::unique_ptr<Transfer> transfer) noexcept : transfer_(std::move(transfer)) {}
HttpResponse::HttpResponse(HttpResponse&& other) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&& other) noexcept = default;
HttpResponse::~HttpResponse() = default;

HttpResponse HttpResponse::get(const HttpRequest& request) { return HttpResponse(std::make_unique<Transfer>(request)); }

long HttpResponse::status() const { return transfer_->status; }

std::size_t HttpResponse::read(void* buffer, std::size_t capacity) {
    return transfer_->exchange.read(static_cast<char*>(buffer), capacity);
}

}  // namespace korvel::platform

/*
 * Keeps the sessions of a thread as a stack linked through previous_, with currentSession at its
 * top. open pushes a session, and dropping its Owner unlinks and frees it. Each session holds at
 * most one connection, replaced when the origin changes, and a pinned token that is wiped before
 * its memory is reused or freed.
 */
#include "cloud/session.h"

#include <chrono>
#include <stdexcept>

#include "platform/http_session.h"
#include "platform/wipe.h"

namespace korvel::cloud {

namespace {

using std::chrono::milliseconds;

constexpr const char* kUserAgent = "Korvel/1";
// Resolving 15 s plus connecting 15 s; sending and receiving 60 s each.
constexpr milliseconds kConnectTimeout{15000 + 15000};
constexpr milliseconds kReceiveTimeout{60000};

thread_local Session* currentSession = nullptr;

// Swapping with an empty string gives the old buffer back; clear would keep it.
void release(std::string& text) noexcept { std::string().swap(text); }

}  // namespace

Session::Owner Session::open() {
    Owner session(new Session());
    session->previous_ = currentSession;
    currentSession = session.get();
    return session;
}

void Session::close(Owner session) noexcept { session.reset(); }

void Session::Closer::operator()(Session* session) const noexcept {
    // Out of order the session is still unlinked, so the stack never points at freed memory.
    Session** link = &currentSession;
    while (*link != nullptr && *link != session) link = &(*link)->previous_;
    if (*link == session) *link = session->previous_;
    delete session;
}

Session* Session::current() noexcept { return currentSession; }

Session::Session() noexcept = default;

Session::~Session() { reset(); }

void Session::reset() noexcept {
    // The wipe must precede release, which frees the buffer as it stands.
    platform::wipe(pinnedToken_);
    release(pinnedToken_);
    release(pinnedOrigin_);
    release(connectedOrigin_);
    connection_.reset();
}

platform::HttpSession& Session::connect(const Endpoint& endpoint) {
    if (connection_ != nullptr && connectedOrigin_ == endpoint.origin) {
        return *connection_;
    }
    // Dropped before the new one is made. If that throws, connection_ stays null, so the next call
    // tries again even though connectedOrigin_ already matches.
    connection_.reset();
    connectedOrigin_ = endpoint.origin;
    try {
        connection_ = std::make_unique<platform::HttpSession>(platform::HttpSessionOptions{
            kUserAgent, {kConnectTimeout, kReceiveTimeout}, !endpoint.https, endpoint.loopback});
    } catch (const platform::HttpError&) {
        throw std::runtime_error("Cannot initialize Korvel Cloud networking");
    }
    return *connection_;
}

void Session::pin(std::string_view origin, std::string_view token) {
    // A shorter new token would otherwise leave the tail of the old one in the buffer.
    platform::wipe(pinnedToken_);
    pinnedOrigin_ = origin;
    pinnedToken_ = token;
}

}  // namespace korvel::cloud

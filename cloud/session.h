// Per-thread Korvel Cloud sessions: requests on a thread share one connection while a session
// is open, and the session pins the server and account of its first signed-in request.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cloud/endpoint.h"

namespace korvel::platform {
class HttpSession;
}

namespace korvel::cloud {

class Session {
public:
    struct Closer {
        void operator()(Session* session) const noexcept;
    };
    // Closes the session when dropped.
    using Owner = std::unique_ptr<Session, Closer>;

    // Makes a new session the current one of the calling thread, above the one current before.
    static Owner open();
    // Makes the previous session current again, then resets and frees this one. Sessions are
    // closed on their thread, last opened first.
    static void close(Owner session) noexcept;
    // The calling thread's current session, or null.
    static Session* current() noexcept;

    // A session of its own, not on any thread's stack (a request made outside a session).
    Session() noexcept;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Zeroes the pinned token, forgets the origins and closes the connection.
    void reset() noexcept;
    // The connection for this server, kept when the origin is the one already connected.
    platform::HttpSession& connect(const Endpoint& endpoint);

    const std::string& connectedOrigin() const noexcept { return connectedOrigin_; }
    // Empty until the first signed-in request of the session.
    const std::string& pinnedOrigin() const noexcept { return pinnedOrigin_; }
    const std::string& pinnedToken() const noexcept { return pinnedToken_; }
    void pin(std::string_view origin, std::string_view token);

private:
    std::unique_ptr<platform::HttpSession> connection_;
    std::string connectedOrigin_;
    std::string pinnedOrigin_;
    std::string pinnedToken_;
    Session* previous_ = nullptr;
};

}  // namespace korvel::cloud

// Signing in and out of a Korvel Cloud server. The password and the new token are held only in
// buffers that are zeroed before they are released, so the sign-in body is written by hand
// rather than through a JSON value.
#include <algorithm>
#include <stdexcept>

#include "cloud/cloud_id.h"
#include "cloud/cloud_token.h"
#include "cloud/http_error.h"
#include "cloud/request.h"
#include "cloud/secret_text.h"
#include "core/utf8.h"
#include "platform/wipe.h"

namespace korvel::cloud {

namespace {

constexpr std::size_t kUploadPiece = 131072;
constexpr std::uint64_t kReplyLimit = 16ull * 1024 * 1024;

bool environmentToken() { return !SecretText(readEnv("KORVEL_CLOUD_TOKEN")).empty(); }

// {"login":…,"password":…} in room reserved up front, so no partial copy is left behind by growth.
SecretText signInBody(std::string_view login, std::string_view password) {
    SecretText body;
    std::string& text = body.text();
    // An escaped byte takes at most six, and the JSON writer's room grows at most to twice what
    // it needs (and to at least 64), so this capacity is never outgrown.
    text.reserve(2 * (6 * (login.size() + password.size()) + 32) + 64);
    text.append("{\"login\":");
    writeJsonString(text, login);
    text.append(",\"password\":");
    writeJsonString(text, password);
    text.push_back('}');
    return body;
}

void upload(Request& request, std::string_view body) {
    while (!body.empty()) {
        const std::size_t written = request.write(body.data(), std::min(kUploadPiece, body.size()));
        if (written == 0) throw std::runtime_error("Interrupted Korvel Cloud upload");
        body.remove_prefix(written);
    }
}

// Zeroes the token of a sign-in reply when the reply is dropped.
class ReplyTokenWipe {
public:
    explicit ReplyTokenWipe(Json& reply) noexcept : reply_(reply) {}
    ReplyTokenWipe(const ReplyTokenWipe&) = delete;
    ReplyTokenWipe& operator=(const ReplyTokenWipe&) = delete;
    ~ReplyTokenWipe() {
        if (reply_.kind() != Json::Kind::Object) return;
        const auto token = reply_.asObject().find("token");
        if (token != reply_.asObject().end() && token->second.kind() == Json::Kind::String) {
            platform::wipe(token->second.asString());
        }
    }

private:
    Json& reply_;
};

// Asks the server once to end the session of `token`; its failure is ignored.
void signOutQuietly(const Endpoint& server, std::string_view token) noexcept {
    try {
        call(server, "POST", "/api/v1/auth/logout", Json(Json::Object()), token);
    } catch (const std::exception&) {
        // Nothing more is tried: the caller fails either way.
    }
}

}  // namespace

Json login(std::string_view login, std::string_view password, std::string_view expectedOrigin) {
    if (environmentToken()) throw std::runtime_error("Unset KORVEL_CLOUD_TOKEN before signing in");
    if (login.empty() || password.empty() || !isValidUtf8(login) || !isValidUtf8(password)) {
        throw std::runtime_error("Enter your username or email and password");
    }
    const Endpoint server = endpoint(expectedOrigin);
    const SecretText body = signInBody(login, password);
    Request post(server, "POST", "/api/v1/auth/login", "", body.text().size(), false, 0);
    upload(post, body.view());
    post.receive();
    const SecretText replyText(post.readBody(kReplyLimit));
    Json reply = replyText.empty() ? Json() : Json::parse(replyText.view());
    const ReplyTokenWipe wipe(reply);

    const Json& user = reply.at("user");
    const std::string id = user.getString("id", "");
    const std::string email = user.getString("email", "");
    if (!isUuid(id) || email.empty()) throw std::runtime_error("Invalid Korvel Cloud account response");
    const std::string& token = reply.at("token").asString();
    checkSessionToken(token);
    try {
        saveToken(server, token);
    } catch (const std::runtime_error&) {
        // Nobody could use the new session, so it is closed at the server rather than left open.
        signOutQuietly(server, token);
        throw;
    }
    return Json{{"email", email}, {"id", id}};
}

void logout(std::string_view expectedOrigin) {
    if (environmentToken()) throw std::runtime_error("Unset KORVEL_CLOUD_TOKEN before signing out");
    const Endpoint server = endpoint(expectedOrigin);
    const SecretText token(tokenToRemove(server));
    if (token.empty()) return;
    removeToken(server);
    try {
        call(server, "POST", "/api/v1/auth/logout", Json(Json::Object()), token.view());
    } catch (const HttpError& error) {
        // The server has forgotten the token already.
        if (error.status != 401) throw;
    }
}

}  // namespace korvel::cloud

// The Korvel Cloud session token: its rule, where it comes from (the environment or the system
// keyring, one entry per server), and the signed-in requests, sign-in and sign-out built on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cloud/endpoint.h"
#include "cloud/session_token.h"
#include "core/json.h"

namespace korvel::cloud {

// Throws "Invalid Korvel Cloud session token" for a text outside the rule.
void checkSessionToken(std::string_view token);

// The name of a server's entry in the keyring: "Korvel/Cloud/" + origin.
std::string credentialTarget(const Endpoint& endpoint);
void saveToken(const Endpoint& endpoint, const std::string& token);
// The stored token, or empty when the server has none (or no keyring is reachable at all).
std::string loadToken(const Endpoint& endpoint);
// The stored token before signing out, or empty when the server has none; a keyring that cannot
// be reached throws "Cannot remove Korvel Cloud access from the system keyring", since the
// token it may hold would stay behind.
std::string tokenToRemove(const Endpoint& endpoint);
// Removes the server's entry from the keyring; an entry that is not there counts as removed.
void removeToken(const Endpoint& endpoint);
// The environment token, else the stored one; empty means signed out.
std::string sessionToken(const Endpoint& endpoint);
std::string currentToken(std::string_view expectedOrigin);

// The server a signed-in request with `token` goes to, once the token is known to still be the
// account's (and, inside a session, the session's server and account).
Endpoint checkAccount(std::string_view token);
Json request(std::string_view method, std::string_view path, const Json& body, std::string_view token);
// Exactly `expectedSize` bytes (at most 16 MiB) of a GET reply.
std::string download(std::string_view path, std::string_view token, std::uint64_t expectedSize);

// Signs in and saves the token; returns {"email", "id"} of the account.
Json login(std::string_view login, std::string_view password, std::string_view expectedOrigin);
void logout(std::string_view expectedOrigin);

}  // namespace korvel::cloud

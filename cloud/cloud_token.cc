// The token rule and where a server's token is kept.
#include "cloud/cloud_token.h"

#include <stdexcept>
#include <system_error>

#include "cloud/secret_text.h"
#include "cloud/session_token.h"
#include "platform/keyring.h"

namespace korvel::cloud {

namespace {

constexpr std::size_t kTokenLimit = 2560;

// One keyring schema for every server; the origin tells the entries apart.
platform::KeyringItem keyringItem(const Endpoint& endpoint) {
    return {"dev.korvel.Cloud.Session", "origin", endpoint.origin};
}

}  // namespace

void checkSessionToken(std::string_view token) {
    if (!isSessionToken(token)) throw std::runtime_error("Invalid Korvel Cloud session token");
}

std::string credentialTarget(const Endpoint& endpoint) { return "Korvel/Cloud/" + endpoint.origin; }

void saveToken(const Endpoint& endpoint, const std::string& token) {
    checkSessionToken(token);
    if (platform::storeSecret(keyringItem(endpoint), credentialTarget(endpoint), token)) {
        throw std::runtime_error("Cannot save Korvel Cloud access in the system keyring");
    }
}

namespace {

// The stored token, or empty when there is none. A keyring that cannot be reached at all holds
// none when `unreachableIsNone`; otherwise that throws, as no token could be removed from it.
std::string readToken(const Endpoint& endpoint, bool unreachableIsNone) {
    std::error_code error;
    std::optional<std::string> read = platform::readSecret(keyringItem(endpoint), error);
    if (error == platform::KeyringFailure::Unreachable) {
        if (unreachableIsNone) return {};
        throw std::runtime_error("Cannot remove Korvel Cloud access from the system keyring");
    }
    if (error) throw std::runtime_error("Cannot read Korvel Cloud access in the system keyring");
    if (!read) return {};
    SecretText stored(std::move(*read));
    if (stored.text().size() > kTokenLimit) throw std::runtime_error("Invalid saved Korvel Cloud credential");
    checkSessionToken(stored.view());
    return std::move(stored.text());
}

}  // namespace

std::string loadToken(const Endpoint& endpoint) { return readToken(endpoint, true); }

std::string tokenToRemove(const Endpoint& endpoint) { return readToken(endpoint, false); }

void removeToken(const Endpoint& endpoint) {
    if (platform::removeSecret(keyringItem(endpoint))) {
        throw std::runtime_error("Cannot remove Korvel Cloud access from the system keyring");
    }
}

std::string sessionToken(const Endpoint& endpoint) {
    SecretText env(readEnv("KORVEL_CLOUD_TOKEN"));
    if (env.empty()) return loadToken(endpoint);
    if (endpoint.origin != KORVEL_CLOUD_DEFAULT_ORIGIN && !serverOverridden()) {
        throw std::runtime_error("Set KORVEL_CLOUD_URL when using KORVEL_CLOUD_TOKEN with a custom server");
    }
    checkSessionToken(env.view());
    return std::move(env.text());
}

std::string currentToken(std::string_view expectedOrigin) { return sessionToken(endpoint(expectedOrigin)); }

}  // namespace korvel::cloud

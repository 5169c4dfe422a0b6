// Signed-in requests: each first makes sure its token is still the account's, so that an
// operation never goes on after another program changed the server or the signed-in account.
#include <stdexcept>

#include "cloud/cloud_token.h"
#include "cloud/request.h"
#include "cloud/secret_text.h"
#include "cloud/session.h"

namespace korvel::cloud {

namespace {

constexpr std::uint64_t kDownloadLimit = 16ull * 1024 * 1024;
constexpr std::uint32_t kDownloadTimeoutMs = 5000;

[[noreturn]] void accountChanged() { throw std::runtime_error("Korvel Cloud account changed. Reopen the project."); }

}  // namespace

// Returns the current server's endpoint once the token is shown to belong to it. With a pinned
// session the pinned origin and token decide; otherwise the stored token does.
Endpoint checkAccount(std::string_view token) {
    Endpoint current = endpoint("");
    checkSessionToken(token);
    Session* session = Session::current();
    if (session != nullptr && !session->pinnedOrigin().empty()) {
        if (current.origin != session->pinnedOrigin()) {
            throw std::runtime_error("Korvel Cloud server changed. Retry the operation.");
        }
        if (token != session->pinnedToken()) accountChanged();
        return current;
    }
    const SecretText stored(sessionToken(current));
    if (stored.view() != token) accountChanged();
    // Pinned only after the token matched, so the first successful check fixes the server and
    // account that later calls in this session are compared with.
    if (session != nullptr) session->pin(current.origin, token);
    return current;
}

Json request(std::string_view method, std::string_view path, const Json& body, std::string_view token) {
    // The call uses the endpoint just checked, so the server is not looked up a second time in
    // between.
    return call(checkAccount(token), method, path, body, token);
}

std::string download(std::string_view path, std::string_view token, std::uint64_t expectedSize) {
    // Tested before the request is made, so an oversized download sends nothing; exactly 16777216
    // bytes still passes.
    if (expectedSize > kDownloadLimit) throw std::runtime_error("In-memory Korvel Cloud download exceeds 16 MiB");
    Request get(checkAccount(token), "GET", path, token, 0, true, kDownloadTimeoutMs);
    get.receive();
    std::string bytes = get.readBody(expectedSize);
    // A body that ends early is an error: 999 bytes where 1000 were expected throws instead of
    // returning a partial file.
    if (bytes.size() < expectedSize) throw std::runtime_error("Incomplete Korvel Cloud download");
    return bytes;
}

}  // namespace korvel::cloud

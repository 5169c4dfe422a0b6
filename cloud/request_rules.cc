/*
 * Decides whether a request may be sent, from its method, path, token and body length alone.
 * checkRequest splits the path at the first question mark, holds the part before it to the API
 * alphabet and the part after it to a single revision number, and then checks token and size. It
 * keeps no state, and the small predicates only answer yes or no, so the messages are all chosen
 * in one place.
 */
#include "cloud/request_rules.h"

#include <stdexcept>

#include "cloud/session_token.h"

namespace korvel::cloud {

namespace {

constexpr std::string_view kApiPrefix = "/api/v1/";
constexpr std::string_view kSignInPath = "/api/v1/auth/login";
constexpr std::string_view kRevisionQuery = "?revision=";
constexpr std::size_t kPathLimit = 2048;
constexpr std::uint64_t kJsonBodyLimit = 16ull * 1024 * 1024;
constexpr std::uint64_t kRawBodyLimit = 2ull * 1024 * 1024 * 1024;

// Dots and percent signs are not in the set, so neither ".." segments nor escaped bytes can appear
// in a path.
bool isPathByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
           c == '_';
}

bool isApiPath(std::string_view apiPath, std::size_t wholeLength) {
    // The length limit counts the query too, which is why the whole length is passed in beside the
    // API part.
    if (apiPath.size() < kApiPrefix.size() || !apiPath.starts_with(kApiPrefix) || wholeLength > kPathLimit ||
        apiPath.find("//") != std::string_view::npos) {
        return false;
    }
    for (const char c : apiPath) {
        if (!isPathByte(c)) return false;
    }
    return true;
}

bool isRevisionQuery(std::string_view query) {
    if (!query.starts_with(kRevisionQuery)) return false;
    const std::string_view digits = query.substr(kRevisionQuery.size());
    // "?revision=12" passes; "?revision=", "?revision=0", "?revision=012" and "?revision=1&x=2"
    // fail.
    if (digits.empty() || digits.front() == '0') return false;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Only a manifest read and a preview upload name a revision.
bool takesRevision(std::string_view method, std::string_view apiPath) {
    return (method == "GET" && apiPath.size() > kApiPrefix.size() && apiPath.ends_with("/manifest")) ||
           (method == "PUT" && apiPath.ends_with("/preview"));
}

}  // namespace

void checkRequest(std::string_view method, std::string_view path, std::string_view token, std::uint64_t bodyLength,
                  bool raw) {
    if (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE") {
        throw std::runtime_error("Unsupported Korvel Cloud method");
    }
    const std::size_t mark = path.find('?');
    // Without a question mark, mark is npos and substr returns the whole path.
    const std::string_view apiPath = path.substr(0, mark);
    if (!isApiPath(apiPath, path.size())) {
        throw std::runtime_error("Invalid Korvel Cloud API path");
    }
    if (mark != std::string_view::npos && (!isRevisionQuery(path.substr(mark)) || !takesRevision(method, apiPath))) {
        throw std::runtime_error("Invalid Korvel Cloud revision query");
    }
    // Sign-in is the one request that may go without a token, and its path must match exactly,
    // with no query.
    const bool signIn = method == "POST" && path == kSignInPath && token.empty();
    if (!signIn && !isSessionToken(token)) {
        throw std::runtime_error("Invalid Korvel Cloud session token");
    }
    // Both limits are inclusive: 16 MiB for JSON, 2 GiB for raw bodies.
    if (bodyLength > (raw ? kRawBodyLimit : kJsonBodyLimit)) {
        throw std::runtime_error("Korvel Cloud request exceeds the transfer limit");
    }
}

}  // namespace korvel::cloud

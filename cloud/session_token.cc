/*
 * Tests a token by length and alphabet only. Spaces and line breaks are outside the alphabet, so
 * an accepted token can't end the header line it is put into.
 */
#include "cloud/session_token.h"

namespace korvel::cloud {

namespace {

constexpr std::size_t kTokenLimit = 2560;

bool isTokenByte(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '+' || c == '/' || c == '=';
}

}  // namespace

bool isSessionToken(std::string_view token) noexcept {
    if (token.empty() || token.size() > kTokenLimit) return false;
    for (const char c : token) {
        if (!isTokenByte(c)) return false;
    }
    return true;
}

}  // namespace korvel::cloud

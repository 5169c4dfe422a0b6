/*
 * Looks up the stored token and turns an empty one into an exception, so callers never receive an
 * empty token.
 */
#include "cloud/signed_in.h"

#include <stdexcept>

#include "cloud/cloud_token.h"

namespace korvel::cloud {

SecretText signedInToken(std::string_view expectedOrigin) {
    SecretText token(currentToken(expectedOrigin));
    if (token.empty()) {
        throw std::runtime_error("Sign in to Korvel Cloud first");
    }
    return token;
}

}  // namespace korvel::cloud

// The trust of a hub update: an Ed25519 signature over the catalog's hub entry, checked against
// a public key given by the caller (the shipped hub passes the one built in).
#pragma once

#include <string>
#include <string_view>

#include "core/release.h"

namespace hub {

// The bytes the publisher signs for a hub release.
std::string hubUpdateSignedText(const Release& release);

// Throws "Hub update signature is not trusted" unless the release's signature is the base64 of
// an Ed25519 signature of its signed text by the key (32 bytes as 64 hex digits). An empty or
// malformed key trusts nothing.
void verifyHubUpdateSignature(const Release& release, std::string_view publicKeyHex);

// The public key this build was configured with; empty when none was.
std::string_view builtInHubUpdateKey();

}  // namespace hub

// What every libcurl transfer of the system shares: global set-up, close-on-exec sockets and
// the fixed transfer rules (verification, HTTP/1.1, no redirects, .netrc or tracing).
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

namespace korvel::platform::curl {

// Throws HttpError(Setup) when libcurl cannot be initialised.
void initializeOnce();

// Applies the fixed rules to a fresh or reset handle. Throws HttpError(Setup).
void applyTransferRules(CURL* easy, const char* protocols, const std::string& userAgent,
                        std::chrono::milliseconds connectTimeout);

// The handle's list of removed default headers ("Accept:", "Expect:") after `headers`.
// Throws HttpError(Setup); the list so far stays owned by the caller.
curl_slist* withoutDefaultHeaders(curl_slist*& headers);

// Whether a finished transfer never reached the server (resolving, connecting, TLS, sending).
bool isUnreachable(CURLcode result) noexcept;

}  // namespace korvel::platform::curl

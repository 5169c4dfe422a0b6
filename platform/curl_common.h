// What every libcurl transfer of the system shares: the library loaded on first use, global set-up, close-on-exec
// sockets and the fixed transfer rules (verification, HTTP/1.1, no redirects, .netrc or tracing).
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

namespace korvel::platform::curl {

// libcurl's functions. The library is loaded when the first transfer is set up, not at start-up,
// so that commands that never transfer anything start without mapping it and its dependencies.
struct Api {
    decltype(&curl_global_init_mem) globalInitMem;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_reset) easyReset;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_pause) easyPause;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

// The functions of libcurl, loaded and initialised once, its own allocations going through
// platform/clearing_memory.h so that no request head (a bearer token) stays in freed memory.
// Throws HttpError(Setup) when the library cannot be loaded or initialised.
const Api& api();

// Applies the fixed rules to a fresh or reset handle. Throws HttpError(Setup).
void applyTransferRules(CURL* easy, const char* protocols, const std::string& userAgent,
                        std::chrono::milliseconds connectTimeout);

// The handle's list of removed default headers ("Accept:", "Expect:") after `headers`.
// Throws HttpError(Setup); the list so far stays owned by the caller.
curl_slist* withoutDefaultHeaders(curl_slist*& headers);

// Whether a finished transfer never reached the server (resolving, connecting, TLS, sending).
bool isUnreachable(CURLcode result) noexcept;

}  // namespace korvel::platform::curl

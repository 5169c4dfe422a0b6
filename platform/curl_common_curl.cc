/*
 * Loads libcurl at run time and gives its transfers one common configuration. The other functions
 * reach the library through api(), whose first call resolves the symbols and initialises libcurl
 * before handing out the table. Set-up failures surface as HttpError(Setup), while isUnreachable
 * only sorts the result code of a transfer that has ended.
 */
#include "platform/curl_common.h"

#include <sys/socket.h>

#include <cstdlib>

#include "platform/clearing_memory.h"
#include "platform/http.h"
#include "platform/shared_library.h"

namespace korvel::platform::curl {

namespace {

constexpr long kReceiveBufferSize = 64 * 1024;

// libcurl opens its sockets without close-on-exec; a program started meanwhile must not inherit
// the connection.
curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* address) {
    // SOCK_CLOEXEC sets the flag as the socket is created, so no other thread can start a program
    // in between. A failure returns -1, which is libcurl's CURL_SOCKET_BAD.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// curl_easy_setopt is variadic and converts nothing, so Value must be exactly the type the option
// reads: numbers go in as long (0L, not 0), and a null pointer is cast to its type.
template <typename Value>
void set(CURL* easy, CURLoption option, Value value) {
    if (api().easySetopt(easy, option, value) != CURLE_OK) {
        throw HttpError(HttpFailure::Setup);
    }
}

}  // namespace

const Api& api() {
    static Api functions{};
    // A static's initialiser runs once even when threads race here. A false result is kept too, so
    // later calls throw without trying again.
    static const bool ready = [] {
        FunctionLoader loader("libcurl.so.4");
        loader.take(functions.globalInitMem, "curl_global_init_mem")
            .take(functions.easyInit, "curl_easy_init")
            .take(functions.easyCleanup, "curl_easy_cleanup")
            .take(functions.easyReset, "curl_easy_reset")
            .take(functions.easySetopt, "curl_easy_setopt")
            .take(functions.easyGetinfo, "curl_easy_getinfo")
            .take(functions.easyPause, "curl_easy_pause")
            .take(functions.multiInit, "curl_multi_init")
            .take(functions.multiCleanup, "curl_multi_cleanup")
            .take(functions.multiAddHandle, "curl_multi_add_handle")
            .take(functions.multiRemoveHandle, "curl_multi_remove_handle")
            .take(functions.multiPerform, "curl_multi_perform")
            .take(functions.multiPoll, "curl_multi_poll")
            .take(functions.multiInfoRead, "curl_multi_info_read")
            .take(functions.slistAppend, "curl_slist_append")
            .take(functions.slistFreeAll, "curl_slist_free_all");
        // The first call into libcurl, so every block it allocates is one of ours.
        return loader.complete() &&
               functions.globalInitMem(CURL_GLOBAL_DEFAULT, clearingMalloc, clearingFree, clearingRealloc,
                                       clearingStrdup, clearingCalloc) == CURLE_OK;
    }();
    if (!ready) {
        throw HttpError(HttpFailure::Setup);
    }
    return functions;
}

// Stops at the first refused option, with the earlier ones already set. libcurl copies the
// strings, so userAgent and protocols need not outlive the call. A connectTimeout of zero selects
// libcurl's own default, not an immediate timeout.
void applyTransferRules(CURL* easy, const char* protocols, const std::string& userAgent,
                        std::chrono::milliseconds connectTimeout) {
    set(easy, CURLOPT_PROTOCOLS_STR, protocols);
    set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(easy, CURLOPT_FOLLOWLOCATION, 0L);
    set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    set(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(easy, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    set(easy, CURLOPT_VERBOSE, 0L);
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_PATH_AS_IS, 1L);
    set(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    set(easy, CURLOPT_USERAGENT, userAgent.c_str());
    set(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    // A non-empty SSL_CERT_FILE replaces the default certificate bundle; the folder is cleared as
    // well, or its certificates would still count.
    if (const char* trustStore = std::getenv("SSL_CERT_FILE"); trustStore != nullptr && *trustStore != '\0') {
        set(easy, CURLOPT_CAINFO, trustStore);
        set(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(easy, CURLOPT_OPENSOCKETFUNCTION, &openSocket);
}

curl_slist* withoutDefaultHeaders(curl_slist*& headers) {
    // An empty value removes a header libcurl would otherwise add.
    for (const char* header : {"Accept:", "Expect:"}) {
        // Append returns null on failure and leaves the old list intact, so the result is checked
        // before it replaces headers; assigning it directly would leak the list.
        curl_slist* extended = api().slistAppend(headers, header);
        if (extended == nullptr) {
            throw HttpError(HttpFailure::Setup);
        }
        headers = extended;
    }
    return headers;
}

bool isUnreachable(CURLcode result) noexcept {
    switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PROXY:
            return true;
        // CURLE_OK lands here, and so does CURLE_RECV_ERROR, since the server may already have
        // acted on the request by then.
        default:
            return false;
    }
}

}  // namespace korvel::platform::curl

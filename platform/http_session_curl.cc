/*
 * Carries out HTTP requests over libcurl on the caller's own thread, one at a time per session.
 * The callbacks move bytes and set flags, while drive turns the multi handle until the condition
 * its caller waits for holds or the transfer ends. Constructing an exchange configures the
 * session's easy handle and runs it until a body is wanted or a response head is in; write then
 * feeds the body, receive takes the status and read empties the buffer of received bytes. Dropping
 * the exchange detaches the handle and makes the session free for the next one.
 */
#include "platform/http_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/curl_common.h"
#include "platform/wipe.h"

namespace korvel::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Received body bytes beyond this wait inside libcurl (the transfer pauses) until read.
constexpr std::size_t kPendingLimit = 256 * 1024;
// Upper bound of one wait in drive, and so roughly how long a raised cancel flag can go unnoticed.
constexpr int kPollMs = 50;

// An empty POST or PUT still takes the upload path, with a length of 0; a DELETE without a body is
// set up like a GET.
bool isBodyless(std::string_view method, std::uint64_t bodyLength) {
    return bodyLength == 0 && method != "POST" && method != "PUT";
}

}  // namespace

// The multi handle holds the connection cache, so the connection outlives each exchange.
struct HttpSession::Handles {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;

    ~Handles() {
        if (easy != nullptr) curl::api().easyCleanup(easy);
        if (multi != nullptr) curl::api().multiCleanup(multi);
    }
};

HttpSession::HttpSession(HttpSessionOptions options) : options_(std::move(options)) {
    handles_ = std::make_unique<Handles>();
    handles_->multi = curl::api().multiInit();
    handles_->easy = curl::api().easyInit();
    // On a throw here the already built handles_ member is destroyed, which cleans up whichever of
    // the two handles was created.
    if (handles_->multi == nullptr || handles_->easy == nullptr) {
        throw HttpError(HttpFailure::Setup);
    }
}

HttpSession::~HttpSession() = default;

struct HttpExchange::Transfer {
    HttpSession& session;
    CURLM* multi;
    CURL* easy;
    curl_slist* headers = nullptr;
    // Set once the multi handle has taken the easy handle, so that the destructor detaches only
    // what was attached.
    bool added = false;

    const std::atomic<bool>* cancel = nullptr;
    std::chrono::milliseconds connectLimit{0};
    std::chrono::milliseconds idleLimit{0};
    Clock::time_point lastProgress = Clock::now();
    bool connected = false;
    bool headDone = false;
    bool finished = false;
    bool receivePaused = false;
    bool sendPaused = false;
    CURLcode result = CURLE_OK;

    // Borrowed from the caller of write.
    const char* upload = nullptr;
    std::size_t uploadLeft = 0;

    // Bytes before pendingOffset have been read already; the rest still waits for read.
    std::string pending;
    std::size_t pendingOffset = 0;

    explicit Transfer(HttpSession& owner) : session(owner), multi(owner.handles_->multi), easy(owner.handles_->easy) {}

    ~Transfer() {
        // Detaching comes first, because the running transfer still uses the header list that is
        // wiped and freed below.
        if (added) curl::api().multiRemoveHandle(multi, easy);
        // libcurl copied nothing it keeps; the header lines may hold a bearer token.
        for (curl_slist* entry = headers; entry != nullptr; entry = entry->next) {
            wipe(entry->data, std::strlen(entry->data));
        }
        curl::api().slistFreeAll(headers);
        // A sign-in reply carries a token.
        wipe(pending);
        session.busy_ = false;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::string_view line(data, size * count);
        transfer->lastProgress = Clock::now();
        if (line == "\r\n" || line == "\n") {
            long status = 0;
            curl::api().easyGetinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
            // An informational head (1xx) is followed by the real one.
            transfer->headDone = status >= 200;
        }
        // Any other count than the one received would make libcurl abort the transfer.
        return line.size();
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        // The limit is tested before appending, so the buffer can pass it by one chunk: with
        // 262143 unread bytes a whole further chunk is still taken. A refused chunk stays with
        // libcurl, which delivers it again after resume.
        if (transfer->pending.size() - transfer->pendingOffset >= kPendingLimit) {
            transfer->receivePaused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (transfer->pendingOffset == transfer->pending.size()) {
            transfer->pending.clear();
            transfer->pendingOffset = 0;
        }
        appendWiped(transfer->pending, data, bytes);
        transfer->lastProgress = Clock::now();
        return bytes;
    }

    // Hands out the piece given to write in as many calls as needed: 10 bytes into a 4-byte buffer
    // go as 4, 4 and 2. With nothing left it pauses, since returning 0 would tell libcurl that the
    // body is over.
    static std::size_t onUpload(char* buffer, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        if (transfer->uploadLeft == 0) {
            transfer->sendPaused = true;
            return CURL_READFUNC_PAUSE;
        }
        const std::size_t bytes = std::min(size * count, transfer->uploadLeft);
        std::memcpy(buffer, transfer->upload, bytes);
        transfer->upload += bytes;
        transfer->uploadLeft -= bytes;
        transfer->lastProgress = Clock::now();
        return bytes;
    }

    template <typename Value>
    void set(CURLoption option, Value value) {
        if (curl::api().easySetopt(easy, option, value) != CURLE_OK) {
            throw HttpError(HttpFailure::Setup);
        }
    }

    // The reset drops the options of the previous exchange but keeps live connections. libcurl
    // copies string options, so the temporaries for URL and method may die at once; the header
    // list is not copied and must live as long as the transfer.
    void configure(const HttpSessionOptions& options, const HttpExchangeRequest& request) {
        curl::api().easyReset(easy);
        cancel = request.cancel;
        const bool custom = request.timeout.count() != 0;
        // Resolving and connecting each get the request's time-out.
        connectLimit = custom ? 2 * request.timeout : options.timeouts.connect;
        // A request time-out of 5 s gives a connect limit of 10 s and an idle limit of 5 s, so
        // drive allows 15 s without progress before the connection stands.
        idleLimit = custom ? request.timeout : options.timeouts.receive;
        curl::applyTransferRules(easy, options.allowHttp ? "http,https" : "https", options.userAgent, connectLimit);
        if (options.direct) {
            set(CURLOPT_NOPROXY, "*");
        }
        set(CURLOPT_URL, std::string(request.url).c_str());
        if (isBodyless(request.method, request.bodyLength)) {
            set(CURLOPT_HTTPGET, 1L);
        } else {
            set(CURLOPT_UPLOAD, 1L);
            set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.bodyLength));
            set(CURLOPT_READFUNCTION, &Transfer::onUpload);
            set(CURLOPT_READDATA, this);
        }
        // Replaces just the method word; the transfer still behaves as the GET or upload chosen
        // above.
        if (request.method != "GET") {
            set(CURLOPT_CUSTOMREQUEST, std::string(request.method).c_str());
        }
        if (request.headers != nullptr) {
            for (const std::string& line : *request.headers) {
                curl_slist* extended = curl::api().slistAppend(headers, line.c_str());
                // Checked before headers is overwritten, so on failure the destructor can still
                // wipe and free the lines added so far.
                if (extended == nullptr) throw HttpError(HttpFailure::Setup);
                headers = extended;
            }
        }
        set(CURLOPT_HTTPHEADER, curl::withoutDefaultHeaders(headers));
        set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        set(CURLOPT_WRITEDATA, this);
    }

    bool hasPending() const { return pendingOffset < pending.size(); }

    // Runs the transfer until done() holds or it ends; false when it stalled past its limit.
    template <typename Done>
    bool drive(Done done, HttpFailure failure) {
        // Time the caller spent between two calls does not count as a stall.
        lastProgress = Clock::now();
        for (;;) {
            if (cancel != nullptr && cancel->load()) {
                throw HttpError(HttpFailure::Cancelled);
            }
            int running = 0;
            if (curl::api().multiPerform(multi, &running) != CURLM_OK) {
                throw HttpError(failure);
            }
            int queued = 0;
            while (CURLMsg* message = curl::api().multiInfoRead(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    finished = true;
                    result = message->data.result;
                }
            }
            // A failed transfer also counts as ended and gives true, so callers must look at
            // finished and result themselves.
            if (finished || done()) {
                return true;
            }
            noteConnection();
            if (Clock::now() - lastProgress > (connected ? idleLimit : connectLimit + idleLimit)) {
                return false;
            }
            if (curl::api().multiPoll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
                throw HttpError(failure);
            }
        }
    }

    // The idle limit counts from the moment the connection stands; before, the connect limit adds.
    void noteConnection() {
        if (connected) return;
        curl_off_t pretransfer = 0;
        if (curl::api().easyGetinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK && pretransfer > 0) {
            connected = true;
            // Restarted so that time spent connecting is not charged to the idle limit.
            lastProgress = Clock::now();
        }
    }

    void resume() {
        // Both flags are cleared before the call because libcurl may run the callbacks inside
        // easyPause; a pause they ask for there must not be erased afterwards.
        sendPaused = false;
        receivePaused = false;
        if (curl::api().easyPause(easy, CURLPAUSE_CONT) != CURLE_OK) {
            throw HttpError(HttpFailure::Body);
        }
    }
};

HttpExchange::HttpExchange(HttpSession& session, const HttpExchangeRequest& request) {
    // Tested before a Transfer exists, since the destructor of one would clear busy_ under the
    // exchange that is still running.
    if (session.busy_) {
        throw std::logic_error("An HTTP session runs one exchange at a time.");
    }
    transfer_ = std::make_unique<Transfer>(session);
    session.busy_ = true;
    Transfer& state = *transfer_;
    state.configure(session.options_, request);
    if (curl::api().multiAddHandle(state.multi, state.easy) != CURLM_OK) {
        throw HttpError(HttpFailure::Setup);
    }
    state.added = true;
    // A body waits for the caller; without one the head is the next thing to arrive.
    const bool reached = state.drive([&state] { return state.sendPaused || state.headDone; }, HttpFailure::Request);
    if (!reached) {
        throw HttpError(state.connected ? HttpFailure::Response : HttpFailure::Request);
    }
    // Other early ends are not reported here; they stay in result, and the next write or receive
    // throws for them.
    if (state.finished && !state.headDone && curl::isUnreachable(state.result)) {
        throw HttpError(HttpFailure::Request);
    }
}

HttpExchange::~HttpExchange() = default;

std::size_t HttpExchange::write(const char* data, std::size_t size) {
    Transfer& state = *transfer_;
    // The server may answer and end the transfer before the whole body is sent; a clean end gives
    // 0 instead of an error.
    if (state.finished) {
        if (state.result != CURLE_OK) throw HttpError(HttpFailure::Body);
        return 0;
    }
    // Set before resume, which may call onUpload at once.
    state.upload = data;
    state.uploadLeft = size;
    if (state.sendPaused) state.resume();
    const bool moved = state.drive([&state] { return state.uploadLeft == 0; }, HttpFailure::Body);
    // If the transfer ends well after 60 of 100 offered bytes, 60 is returned.
    const std::size_t taken = size - state.uploadLeft;
    // The caller's buffer is not kept past this return; a later onUpload finds nothing left and
    // pauses.
    state.uploadLeft = 0;
    state.upload = nullptr;
    if (!moved || (state.finished && state.result != CURLE_OK)) {
        throw HttpError(HttpFailure::Body);
    }
    return taken;
}

long HttpExchange::receive() {
    Transfer& state = *transfer_;
    // The head may have come in during construction or a write, and then nothing needs driving.
    if (!state.headDone && !state.finished) {
        if (state.sendPaused) state.resume();
        if (!state.drive([&state] { return state.headDone; }, HttpFailure::Response)) {
            throw HttpError(HttpFailure::Response);
        }
    }
    if (!state.headDone) {
        throw HttpError(HttpFailure::Response);
    }
    long status = 0;
    curl::api().easyGetinfo(state.easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::size_t HttpExchange::read(char* buffer, std::size_t capacity) {
    Transfer& state = *transfer_;
    // Buffered bytes are handed out before the end or a failure is reported, so a broken body
    // still yields what arrived.
    while (!state.hasPending()) {
        if (state.finished) {
            if (state.result != CURLE_OK) throw HttpError(HttpFailure::Body);
            return 0;
        }
        if (state.receivePaused) {
            state.resume();
            // Resuming may already have filled the buffer, so it is looked at again before any
            // waiting.
            continue;
        }
        if (!state.drive([&state] { return state.hasPending(); }, HttpFailure::Body)) {
            throw HttpError(HttpFailure::Body);
        }
    }
    // With 100000 bytes waiting and a capacity of 65536, two calls give 65536 and 34464. A
    // capacity of 0 also returns 0, so the result marks the end only for a larger one.
    const std::size_t count = std::min(capacity, state.pending.size() - state.pendingOffset);
    std::memcpy(buffer, state.pending.data() + state.pendingOffset, count);
    state.pendingOffset += count;
    return count;
}

}  // namespace korvel::platform

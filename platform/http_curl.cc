#include "platform/http.h"

#include "platform/curl_common.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace korvel::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Received body bytes beyond this wait inside libcurl (the transfer pauses) until read.
constexpr std::size_t kPendingLimit = 256 * 1024;
// How often a wait looks at the caller's stop flag and the clock.
constexpr int kPollMs = 50;

}  // namespace

struct HttpResponse::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool added = false;

    const std::atomic<bool>* cancel = nullptr;
    std::chrono::milliseconds receiveLimit{0};
    Clock::time_point lastProgress = Clock::now();
    bool connected = false;
    bool headDone = false;
    bool finished = false;
    bool paused = false;
    CURLcode result = CURLE_OK;

    std::string pending;
    std::size_t pendingOffset = 0;

    ~Transfer() {
        if (added) {
            curl_multi_remove_handle(multi, easy);
        }
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
        curl_slist_free_all(headers);
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::string_view line(data, size * count);
        transfer->lastProgress = Clock::now();
        if (line == "\r\n" || line == "\n") {
            long status = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
            // An informational head (1xx) is followed by the real one.
            transfer->headDone = status >= 200;
        }
        return line.size();
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        if (transfer->pending.size() - transfer->pendingOffset >= kPendingLimit) {
            transfer->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (transfer->pendingOffset == transfer->pending.size()) {
            transfer->pending.clear();
            transfer->pendingOffset = 0;
        }
        transfer->pending.append(data, bytes);
        transfer->lastProgress = Clock::now();
        return bytes;
    }

    template <typename Value>
    void set(CURLoption option, Value value) {
        if (curl_easy_setopt(easy, option, value) != CURLE_OK) {
            throw HttpError(HttpFailure::Setup);
        }
    }

    void configure(const HttpRequest& request) {
        set(CURLOPT_URL, request.url.c_str());
        curl::applyTransferRules(easy, "https", request.userAgent, request.timeouts.connect);
        set(CURLOPT_HTTPHEADER, curl::withoutDefaultHeaders(headers));
        set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        set(CURLOPT_WRITEDATA, this);
    }

    bool hasPending() const { return pendingOffset < pending.size(); }

    // Runs the transfer until done() holds or it ends; a stop or a stall throws `failure`.
    template <typename Done>
    void drive(Done done, HttpFailure failure) {
        lastProgress = Clock::now();
        for (;;) {
            if (cancel != nullptr && cancel->load()) {
                throw HttpError(HttpFailure::Cancelled);
            }
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                throw HttpError(failure);
            }
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    finished = true;
                    result = message->data.result;
                }
            }
            if (finished || done()) {
                return;
            }
            noteConnection();
            if (Clock::now() - lastProgress > receiveLimit) {
                throw HttpError(failure);
            }
            if (curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
                throw HttpError(failure);
            }
        }
    }

    // The receive limit counts from the moment the connection stands; until then libcurl's own
    // connect time-out applies.
    void noteConnection() {
        if (connected) {
            return;
        }
        curl_off_t secured = 0;
        if (curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &secured) == CURLE_OK && secured > 0) {
            connected = true;
            lastProgress = Clock::now();
        }
    }
};

HttpResponse::HttpResponse(std::unique_ptr<Transfer> transfer) noexcept : transfer_(std::move(transfer)) {}
HttpResponse::HttpResponse(HttpResponse&& other) noexcept = default;
HttpResponse& HttpResponse::operator=(HttpResponse&& other) noexcept = default;
HttpResponse::~HttpResponse() = default;

HttpResponse HttpResponse::get(const HttpRequest& request) {
    curl::initializeOnce();
    auto transfer = std::make_unique<Transfer>();
    transfer->cancel = request.cancel;
    transfer->receiveLimit = request.timeouts.receive;
    transfer->multi = curl_multi_init();
    transfer->easy = curl_easy_init();
    if (transfer->multi == nullptr || transfer->easy == nullptr) {
        throw HttpError(HttpFailure::Setup);
    }
    transfer->configure(request);
    if (curl_multi_add_handle(transfer->multi, transfer->easy) != CURLM_OK) {
        throw HttpError(HttpFailure::Setup);
    }
    transfer->added = true;
    Transfer& state = *transfer;
    state.drive([&state] { return state.headDone; }, HttpFailure::Request);
    if (!state.headDone) {
        throw HttpError(HttpFailure::Request);
    }
    return HttpResponse(std::move(transfer));
}

long HttpResponse::status() const {
    long status = 0;
    curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::size_t HttpResponse::read(void* buffer, std::size_t capacity) {
    Transfer& state = *transfer_;
    while (!state.hasPending()) {
        if (state.finished) {
            if (state.result != CURLE_OK) {
                throw HttpError(HttpFailure::Body);
            }
            return 0;
        }
        if (state.paused) {
            state.paused = false;
            if (curl_easy_pause(state.easy, CURLPAUSE_CONT) != CURLE_OK) {
                throw HttpError(HttpFailure::Body);
            }
            continue;
        }
        state.drive([&state] { return state.hasPending(); }, HttpFailure::Body);
    }
    const std::size_t count = std::min(capacity, state.pending.size() - state.pendingOffset);
    std::memcpy(buffer, state.pending.data() + state.pendingOffset, count);
    state.pendingOffset += count;
    return count;
}

}  // namespace korvel::platform

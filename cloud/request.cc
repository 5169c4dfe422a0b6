/*
 * Carries one HTTP exchange from the rule check to the reply body, translating platform errors
 * into messages for the user. The constructor checks and opens the exchange, write feeds the body,
 * receive turns a bad status into HttpError, and readBody collects the reply under a limit. The
 * function call runs these steps in that order for JSON, and the two error text functions read the
 * body of a failed reply through the same Request.
 */
#include "cloud/request.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "cloud/http_error.h"
#include "cloud/request_rules.h"
#include "platform/http_session.h"
#include "platform/wipe.h"

namespace korvel::cloud {

namespace {

constexpr std::size_t kReadPiece = 16384;
constexpr std::size_t kUploadPiece = 131072;
constexpr std::uint64_t kJsonReplyLimit = 16ull * 1024 * 1024;
constexpr std::uint64_t kErrorBodyLimit = 4096;
constexpr std::size_t kErrorTextLimit = 256;

// Header lines and bodies that may hold a token or a password are zeroed when dropped.
struct WipedText {
    std::string text;
    ~WipedText() { platform::wipe(text); }
};

struct WipedLines {
    std::vector<std::string> lines;
    ~WipedLines() {
        for (std::string& line : lines) platform::wipe(line);
    }
};

WipedLines requestHeaders(std::string_view method, std::string_view token, std::uint64_t bodyLength, bool raw) {
    WipedLines headers;
    // A POST or PUT names its content type even with an empty body; a GET or DELETE only when it
    // has one.
    if (method == "POST" || method == "PUT" || bodyLength != 0) {
        headers.lines.emplace_back(raw ? "Content-Type: application/octet-stream" : "Content-Type: application/json");
    }
    if (!token.empty()) {
        constexpr std::string_view kBearer = "Authorization: Bearer ";
        std::string& line = headers.lines.emplace_back();
        // Reserving the full length first keeps append from reallocating, which would leave a copy
        // of part of the line in freed memory that the wipe can't reach.
        line.reserve(kBearer.size() + token.size());
        line.append(kBearer).append(token);
    }
    return headers;
}

}  // namespace

Request::Request(const Endpoint& endpoint, std::string_view method, std::string_view path, std::string_view token,
                 std::uint64_t bodyLength, bool raw, std::uint32_t timeoutMs)
    : token_(token) {
    // Runs before any connection is made, so a refused request never touches the network.
    checkRequest(method, path, token, bodyLength, raw);
    Session* current = Session::current();
    // Inside an open session the request shares that session's connection; otherwise own_ makes
    // one that lasts as long as this Request.
    platform::HttpSession& http = (current != nullptr ? *current : own_).connect(endpoint);
    const std::string url = endpoint.origin + std::string(path);
    WipedLines headers = requestHeaders(method, token, bodyLength, raw);
    try {
        exchange_ = std::make_unique<platform::HttpExchange>(
            http, platform::HttpExchangeRequest{method, url, &headers.lines, bodyLength,
                                                std::chrono::milliseconds(timeoutMs)});
    } catch (const platform::HttpError& error) {
        if (error.failure() == platform::HttpFailure::Setup) {
            throw std::runtime_error("Cannot configure Korvel Cloud request");
        }
        if (error.failure() == platform::HttpFailure::Response) {
            throw std::runtime_error("No response from Korvel Cloud");
        }
        throw std::runtime_error("Cannot send Korvel Cloud request. Check the connection and server certificate.");
    }
}

// Defaulted here because HttpExchange is incomplete in the header. Members are destroyed in
// reverse order, so exchange_ goes before own_, whose connection it may be using.
Request::~Request() = default;

std::size_t Request::write(const char* data, std::size_t size) {
    try {
        return exchange_->write(data, size);
    } catch (const platform::HttpError&) {
        // The error is folded into 0; call turns that into an exception.
        return 0;
    }
}

void Request::receive() {
    try {
        status_ = static_cast<int>(exchange_->receive());
    } catch (const platform::HttpError&) {
        throw std::runtime_error("No response from Korvel Cloud");
    }
    if (status_ < 200 || status_ >= 300) {
        // The text must be fetched before throwing, since it is read from this reply's body. An
        // empty token means the request was the sign-in.
        const std::string text = token_.empty() ? signInError(*this, status_) : errorText(*this);
        throw HttpError(status_, text);
    }
}

std::string Request::readBody(std::uint64_t limit) {
    std::string body;
    char piece[kReadPiece];
    for (;;) {
        std::size_t count = 0;
        try {
            count = exchange_->read(piece, sizeof piece);
        } catch (const platform::HttpError&) {
            platform::wipe(body);
            throw std::runtime_error("Interrupted Korvel Cloud response");
        }
        if (count == 0) break;
        // Tested before appending, so body never grows past the limit: with limit 4096, a first
        // piece of 5000 bytes throws and is not kept. Exactly 4096 bytes pass.
        if (body.size() + count > limit) {
            platform::wipe(body);
            platform::wipe(piece, sizeof piece);
            throw std::runtime_error("Oversized Korvel Cloud response");
        }
        body.append(piece, count);
    }
    platform::wipe(piece, sizeof piece);
    return body;
}

// Failures of any kind, such as an oversized body or text that isn't JSON, end in an empty string,
// so the caller can still report the status.
std::string errorText(Request& request) noexcept {
    try {
        WipedText body{request.readBody(kErrorBodyLimit)};
        const Json reply = Json::parse(body.text);
        if (reply.kind() != Json::Kind::Object) return {};
        std::string text = reply.getString("error", "");
        const std::string_view token = request.token();
        // Text over 256 bytes, text that repeats the token and text with a line break or NUL is
        // dropped whole, not cut. The explicit length 3 is needed because the literal's own NUL
        // would otherwise end the view after two characters.
        if (text.size() > kErrorTextLimit || (!token.empty() && text.find(token) != std::string::npos) ||
            text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            return {};
        }
        return text;
    } catch (...) {
        return {};
    }
}

std::string signInError(Request& request, int status) noexcept {
    try {
        // Only a 403 has its body read; other statuses, and a body that can't be read or parsed,
        // fall through to the general text.
        if (status == 403) {
            const Json reply = Json::parse(request.readBody(kErrorBodyLimit));
            if (reply.kind() == Json::Kind::Object && reply.getBool("passwordChangeRequired", false)) {
                return "Change your temporary password on the Korvel Cloud website.";
            }
        }
    } catch (...) {
    }
    return "Sign-in failed";
}

Json call(const Endpoint& endpoint, std::string_view method, std::string_view path, const Json& body,
          std::string_view token) {
    // The sign-in body holds the password, its reply the new token.
    WipedText bodyText;
    if (!body.isNull()) bodyText.text = body.dump();
    Request request(endpoint, method, path, token, bodyText.text.size(), false, 0);
    // write may take less than it was offered, so offset advances by what was taken. A body of
    // 300000 bytes is offered as 131072, 131072 and 37856 when each piece is taken whole; a null
    // body skips the loop.
    for (std::size_t offset = 0; offset < bodyText.text.size();) {
        const std::size_t size = std::min(kUploadPiece, bodyText.text.size() - offset);
        const std::size_t written = request.write(bodyText.text.data() + offset, size);
        // Without this exit a broken upload would repeat the same offset forever.
        if (written == 0) {
            throw std::runtime_error("Interrupted Korvel Cloud upload");
        }
        offset += written;
    }
    request.receive();
    WipedText reply{request.readBody(kJsonReplyLimit)};
    // Empty text is not valid JSON, so it must be handled before the parser sees it.
    if (reply.text.empty()) return Json();
    return Json::parse(reply.text);
}

}  // namespace korvel::cloud

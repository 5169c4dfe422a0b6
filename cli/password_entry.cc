/*
 * Reads one password line from a hidden console or from redirected input into buffers the caller
 * owns. The console path edits raw bytes in the typed buffer and copies them to the utf8 buffer
 * once they pass the checks, while the redirected path fills utf8 directly. Either way the
 * password ends with a zero byte, by which password() finds its length. Failures are thrown, and
 * bytes read until then stay in the buffers until the destructor wipes them.
 */
#include "cli/password_entry.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "cli/output.h"
#include "core/utf8.h"
#include "platform/console.h"
#include "platform/wipe.h"

namespace hub {

namespace {

namespace platform = korvel::platform;

constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kDelete = 0x7F;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes a UTF-8 lead byte announces (itself included); 1 for every other byte.
std::size_t announcedLength(unsigned char byte) {
    // 0xC0, 0xC1 and everything above 0xF4 never begin a valid UTF-8 character, so they fall
    // through to 1.
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    return 1;
}

// The typed bytes and their length in UTF-16 units: a character beyond the basic plane counts
// two, every other character one, and so does each byte that belongs to no character.
class TypedText {
public:
    explicit TypedText(std::array<char, 3 * kPasswordLimit>& bytes) : bytes_(bytes) {}

    std::string_view text() const { return {bytes_.data(), size_}; }
    std::size_t units() const { return units_; }

    void append(unsigned char byte) {
        // The counts are worked out on copies and stored only after the check, so a refused byte
        // leaves the text unchanged.
        std::size_t units = units_;
        std::size_t pending = pending_;
        count(byte, units, pending);
        if (units > kPasswordLimit || size_ == bytes_.size()) throw std::runtime_error("Password too long");
        bytes_[size_++] = static_cast<char>(byte);
        units_ = units;
        pending_ = pending;
    }

    // Removes the last whole character (or the last byte that belongs to none).
    void eraseLast() {
        if (size_ == 0) return;
        std::size_t start = size_ - 1;
        for (std::size_t back = 1; back <= 4 && back <= size_; ++back) {
            const auto byte = static_cast<unsigned char>(bytes_[size_ - back]);
            if (isContinuation(byte)) continue;
            // For the bytes 61 E2 82 AC the loop skips two continuation bytes and finds E2 at back
            // 3; it announces 3, so start is 4 - 3 = 1. For 61 AC it finds 61 at back 2, which
            // announces only 1, so just the stray AC goes.
            if (announcedLength(byte) >= back) start = size_ - back;
            break;
        }
        // Wiped before the size shrinks, since the erased bytes would otherwise linger beyond the
        // end of the text.
        platform::wipe(bytes_.data() + start, size_ - start);
        size_ = start;
        units_ = 0;
        pending_ = 0;
        // The counts cannot simply be stepped back, so they are rebuilt from the bytes that
        // remain.
        for (std::size_t i = 0; i < size_; ++i) count(static_cast<unsigned char>(bytes_[i]), units_, pending_);
    }

private:
    static void count(unsigned char byte, std::size_t& units, std::size_t& pending) {
        if (isContinuation(byte) && pending > 0) {
            --pending;
            return;
        }
        const std::size_t length = isContinuation(byte) ? 1 : announcedLength(byte);
        // The lead byte pays for the whole character: F0 9F 98 80 adds 2 units at F0 and sets
        // pending to 3, and the other bytes only count it down to 0.
        units += length == 4 ? 2 : 1;
        pending = length - 1;
    }

    // Three bytes per unit are enough: a three-byte character counts one unit and a four-byte one
    // counts two.
    std::array<char, 3 * kPasswordLimit>& bytes_;
    std::size_t size_ = 0;
    std::size_t units_ = 0;
    std::size_t pending_ = 0;
};

// The password must leave room for the zero byte; the caller has already held it to kPasswordLimit
// bytes.
void keep(PasswordBuffers& buffers, std::string_view password) {
    std::memcpy(buffers.utf8.data(), password.data(), password.size());
    buffers.utf8[password.size()] = '\0';
}

void readFromConsole(PasswordBuffers& buffers, std::string_view origin) {
    platform::HiddenInput hidden;
    // Echo goes off before the prompt appears, so an answer typed at once is not shown.
    if (hidden.hide()) throw std::runtime_error("Cannot hide console input");
    writeNote("Password for " + std::string(origin) + ": ");
    TypedText typed(buffers.typed);
    for (;;) {
        std::error_code error;
        const std::optional<unsigned char> byte = platform::readInputByte(error);
        if (!byte || *byte == kCtrlC || *byte == kEscape) throw std::runtime_error("Sign-in cancelled");
        if (*byte == '\r' || *byte == '\n') break;
        if (*byte == kBackspace || *byte == kDelete) {
            typed.eraseLast();
        } else if (*byte >= 32) {
            typed.append(*byte);
        }
    }
    // append limits UTF-16 units, not bytes: kPasswordLimit euro signs pass there but take three
    // times as many bytes and are refused here.
    if (typed.units() == 0 || typed.text().size() > kPasswordLimit || !korvel::isValidUtf8(typed.text())) {
        throw std::runtime_error("Expected a non-empty UTF-8 password up to 4096 bytes");
    }
    keep(buffers, typed.text());
    hidden.restore();
    writeNote("\n");
}

void readFromRedirectedInput(PasswordBuffers& buffers) {
    if (platform::isCharacterDevice(platform::StandardStream::Input)) {
        throw std::runtime_error("Cannot hide console input");
    }
    // Read straight into the buffer, byte by byte, so that no stream buffer keeps a copy.
    std::size_t size = 0;
    bool lineFeed = false;
    for (;;) {
        std::error_code error;
        const std::optional<unsigned char> byte = platform::readInputByte(error);
        // A read error is kept apart from the end of input, so a line cut off by a failure is not
        // taken for the whole password.
        if (error) throw std::runtime_error("Expected one password line on stdin");
        if (!byte) break;
        if (*byte == '\n') {
            lineFeed = true;
            break;
        }
        if (size == kPasswordLimit) throw std::runtime_error("Expected one password line on stdin");
        buffers.utf8[size++] = static_cast<char>(*byte);
    }
    // No input at all is a missing line; a bare line feed goes on and is refused below as an empty
    // password.
    if (size == 0 && !lineFeed) throw std::runtime_error("Expected one password line on stdin");
    if (size > 0 && buffers.utf8[size - 1] == '\r') buffers.utf8[--size] = '\0';
    const std::string_view password(buffers.utf8.data(), size);
    // password() stops at the first zero byte, so one inside the line would silently shorten the
    // password.
    if (password.empty() || password.find('\0') != std::string_view::npos || !korvel::isValidUtf8(password)) {
        throw std::runtime_error("Expected a non-empty UTF-8 password on stdin");
    }
    buffers.utf8[size] = '\0';
}

}  // namespace

PasswordBuffers::~PasswordBuffers() {
    // The whole arrays are wiped, because how much of them was used is not recorded.
    platform::wipe(typed.data(), typed.size());
    platform::wipe(utf8.data(), utf8.size());
}

std::string_view PasswordBuffers::password() const {
    // The view points into the buffer, so it must not outlive this object.
    return {utf8.data(), static_cast<std::size_t>(std::find(utf8.begin(), utf8.end(), '\0') - utf8.begin())};
}

void readPassword(PasswordBuffers& buffers, std::string_view origin) {
    if (platform::isConsole(platform::StandardStream::Input)) {
        readFromConsole(buffers, origin);
    } else {
        readFromRedirectedInput(buffers);
    }
}

}  // namespace hub

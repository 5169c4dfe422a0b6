/*
 * Wraps a platform SHA-256 context in a movable object and builds the one-call hashes of a byte
 * string and a file on it. One object owns a context at a time; moving it away or finishing it
 * leaves null, after which update and finishHex throw.
 */
#include "core/sha256.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/digest.h"
#include "platform/file_reader.h"

namespace korvel {

namespace {

// The most one call to the hash takes; larger inputs go in several pieces.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;
constexpr std::size_t kFileBlock = 64 * 1024;

}  // namespace

Sha256::Sha256() : context_(platform::sha256Create()) {
    if (context_ == nullptr) throw std::runtime_error("SHA256 initialization failed");
}

Sha256::Sha256(Sha256&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
    // Without this test a self-move would destroy the context and then keep the pointer to it.
    if (this != &other) {
        platform::sha256Destroy(context_);
        context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
}

Sha256::~Sha256() { platform::sha256Destroy(context_); }

void Sha256::update(const void* data, std::size_t size) {
    // Null data with size 0 is accepted, as an empty string_view may hold a null pointer.
    if (context_ == nullptr || (data == nullptr && size != 0)) {
        throw std::runtime_error("Invalid SHA256 input or state");
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size != 0) {
        // An input of 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB.
        std::size_t piece = std::min(size, kMaxPiece);
        if (!platform::sha256Update(context_, bytes, piece)) {
            throw std::runtime_error("SHA256 update failed");
        }
        bytes += piece;
        size -= piece;
    }
}

std::string Sha256::finishHex() {
    platform::Sha256Digest digest;
    if (context_ == nullptr || !platform::sha256Finish(context_, digest)) {
        throw std::runtime_error("SHA256 finalization failed");
    }
    // The context is given up after a successful finish, so a digest can be taken only once.
    platform::sha256Destroy(std::exchange(context_, nullptr));
    return toHex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string sha256Hex(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes.data(), bytes.size());
    return hash.finishHex();
}

std::string sha256File(const std::filesystem::path& path) {
    auto file = platform::FileReader::open(path);
    if (!file) throw std::runtime_error("Cannot open file for hashing");
    Sha256 hash;
    std::vector<unsigned char> block(kFileBlock);
    for (;;) {
        auto count = file->read(block.data(), block.size());
        if (!count) throw std::runtime_error("Cannot read file for hashing");
        // A read of zero bytes marks the end, so an empty file gives the hash of no input.
        if (*count == 0) return hash.finishHex();
        hash.update(block.data(), *count);
    }
}

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Where char is signed, a byte from 0x80 up would give a negative index without this cast.
        // 0xAF becomes 10 and 15, written as "af".
        auto byte = static_cast<unsigned char>(c);
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

bool isSha256Hex(std::string_view text) noexcept {
    // Upper-case digits are refused, so accepted text can be compared directly with what toHex
    // writes.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace korvel

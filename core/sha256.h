// SHA-256 digests as 64 lower-case hexadecimal characters: of bytes in memory, of files,
// and incrementally.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvel {

namespace platform {
struct Sha256Context;
}

// One incremental hash, used once: feed bytes with update, then take the digest with finishHex.
class Sha256 {
public:
    Sha256();
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    ~Sha256();

    void update(const void* data, std::size_t size);
    std::string finishHex();

private:
    platform::Sha256Context* context_;
};

std::string sha256Hex(std::string_view bytes);
std::string sha256File(const std::filesystem::path& path);
std::string toHex(std::string_view bytes);

// True for a digest as this file writes it: 64 characters of 0-9 and a-f.
bool isSha256Hex(std::string_view text) noexcept;

}  // namespace korvel

// Incremental SHA-256 from the system's crypto library.
#pragma once

#include <array>
#include <cstddef>

namespace korvel::platform {

using Sha256Digest = std::array<unsigned char, 32>;

// One running hash; opaque to callers.
struct Sha256Context;

// Null when the crypto library cannot start a hash.
Sha256Context* sha256Create() noexcept;
// False when the library refuses the bytes.
bool sha256Update(Sha256Context* context, const void* data, std::size_t size) noexcept;
// False when the library cannot produce the digest.
bool sha256Finish(Sha256Context* context, Sha256Digest& digest) noexcept;
void sha256Destroy(Sha256Context* context) noexcept;

}  // namespace korvel::platform

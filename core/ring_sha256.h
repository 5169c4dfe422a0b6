// A SHA-256 taken on a helper thread that lives only as long as the object, fed in order
// through a fixed ring of buffers, so a caller can hash the same bytes a second time meanwhile.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/sha256.h"

namespace korvel {

class RingSha256 {
public:
    // Continues the hash with what is fed from now on; the ring holds pieces of pieceSize bytes.
    RingSha256(Sha256 hash, std::size_t pieceSize, std::size_t pieces);
    RingSha256(const RingSha256&) = delete;
    RingSha256& operator=(const RingSha256&) = delete;
    // Stops the helper where it stands and joins it.
    ~RingSha256();

    // The next buffer of the ring, once the helper has hashed what it held; the helper's failure
    // is thrown here.
    char* nextBuffer();
    // Hands the first size bytes of the buffer nextBuffer gave to the hash. Until the next call of
    // nextBuffer the caller may still read them.
    void submit(std::size_t size);
    // The digest of everything fed, once the helper has hashed it all; the helper is then joined.
    std::string finishHex();

private:
    void hashPieces() noexcept;
    void stop() noexcept;

    const std::size_t pieceSize_;
    std::vector<char> buffers_;
    std::vector<std::size_t> sizes_;
    Sha256 hash_;

    std::mutex mutex_;
    std::condition_variable helperWake_;
    std::condition_variable callerWake_;
    std::size_t submitted_ = 0;  // pieces handed over so far
    std::size_t hashed_ = 0;     // pieces the helper is done with
    bool helperWaiting_ = false;
    bool callerWaiting_ = false;
    bool finishing_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread helper_;
};

}  // namespace korvel

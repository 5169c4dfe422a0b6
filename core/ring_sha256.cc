/*
 * Hashes pieces on one helper thread while the caller fills further buffers of a ring. The caller
 * alternates nextBuffer and submit, then ends with finishHex. submitted_ and hashed_ only grow:
 * their difference is the number of pieces waiting, and a count modulo the ring size gives the
 * slot. The mutex guards counters and flags, but hashing runs without it, since a slot is refilled
 * only after the helper is done with it.
 */
#include "core/ring_sha256.h"

#include <stdexcept>
#include <utility>

namespace korvel {

RingSha256::RingSha256(Sha256 hash, std::size_t pieceSize, std::size_t pieces)
    : pieceSize_(pieceSize), buffers_(pieceSize * pieces), sizes_(pieces), hash_(std::move(hash)) {
    // Half of a one-piece ring rounds down to 0, which would keep the helper spinning with nothing
    // to hash.
    if (pieceSize == 0 || pieces < 2) throw std::invalid_argument("A hash ring needs two pieces or more.");
    helper_ = std::thread([this] { hashPieces(); });
}

RingSha256::~RingSha256() { stop(); }

void RingSha256::stop() noexcept {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    helperWake_.notify_one();
    if (helper_.joinable()) helper_.join();
}

char* RingSha256::nextBuffer() {
    std::unique_lock lock(mutex_);
    const std::size_t pieces = sizes_.size();
    callerWaiting_ = true;
    // With 4 pieces, 6 submitted and 2 hashed, the ring is full and the caller waits; once hashed_
    // rises, it gets slot 6 % 4 = 2.
    callerWake_.wait(lock, [&] { return failure_ || submitted_ - hashed_ < pieces; });
    callerWaiting_ = false;
    if (failure_) std::rethrow_exception(failure_);
    return buffers_.data() + (submitted_ % pieces) * pieceSize_;
}

void RingSha256::submit(std::size_t size) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        sizes_[submitted_ % sizes_.size()] = size;
        ++submitted_;
        // Woken for half a ring at a time, the helper sleeps and wakes far less often than once
        // a piece; a full ring always has it awake.
        wake = helperWaiting_ && submitted_ - hashed_ >= sizes_.size() / 2;
    }
    if (wake) helperWake_.notify_one();
}

std::string RingSha256::finishHex() {
    {
        std::unique_lock lock(mutex_);
        finishing_ = true;
        // The helper may be asleep on less than half a ring, which finishing_ now lets it take.
        helperWake_.notify_one();
        callerWaiting_ = true;
        callerWake_.wait(lock, [&] { return failure_ || hashed_ == submitted_; });
        callerWaiting_ = false;
        if (failure_) std::rethrow_exception(failure_);
    }
    stop();
    return hash_.finishHex();
}

void RingSha256::hashPieces() noexcept {
    const std::size_t pieces = sizes_.size();
    std::unique_lock lock(mutex_);
    for (;;) {
        helperWaiting_ = true;
        helperWake_.wait(lock, [&] {
            return stopping_ || submitted_ - hashed_ >= pieces / 2 || (finishing_ && submitted_ != hashed_);
        });
        helperWaiting_ = false;
        if (stopping_) return;
        const std::size_t end = submitted_;
        lock.unlock();
        try {
            // Only this thread writes hashed_, so it may read it unlocked; submitted_ was copied
            // to end because the caller keeps raising it.
            for (std::size_t piece = hashed_; piece != end; ++piece) {
                hash_.update(buffers_.data() + (piece % pieces) * pieceSize_, sizes_[piece % pieces]);
            }
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            callerWake_.notify_one();
            return;
        }
        lock.lock();
        hashed_ = end;
        if (callerWaiting_) callerWake_.notify_one();
    }
}

}  // namespace korvel

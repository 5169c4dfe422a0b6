/*
 * Checks a SHA-256 that runs on a helper thread while the caller fills the next piece. The caller
 * asks for a buffer, writes into it and submits the number of bytes used, then ends with
 * finishHex. The result must equal a plain hash over the starting bytes and all pieces in order.
 * Thread counts taken before and after show that the helper ends, whether the hash was finished or
 * dropped.
 */
#include "core/ring_sha256.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/thread_count.h"

namespace korvel {
namespace {

constexpr std::size_t kPieceSize = 4096;
constexpr std::size_t kPieces = 4;

// Bytes that differ from piece to piece, so a piece hashed twice, late or out of turn shows.
std::string pieceBytes(std::size_t index, std::size_t size) {
    std::string bytes(size, '\0');
    // Piece 0 starts with 0, 7, 14 and piece 1 with 131, 138, 145, each value cut to 8 bits.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((index * 131 + i * 7) & 0xFF);
    return bytes;
}

Sha256 startedWith(const std::string& head) {
    Sha256 hash;
    hash.update(head.data(), head.size());
    return hash;
}

TEST(RingSha256Test, HashesWhatWasFedBeforeAndEveryPieceInOrder) {
    std::vector<std::size_t> manyRounds;
    // Every fifth piece is full; the others vary, such as 977 bytes for i = 1 and 5862 - 4096 =
    // 1766 for i = 6. The 41 pieces go round the four buffers ten times and one more.
    for (std::size_t i = 0; i < 41; ++i) manyRounds.push_back(i % 5 == 0 ? kPieceSize : (i * 977) % kPieceSize);
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"one empty piece", {0}},
        {"one short piece", {100}},
        {"exactly one ring", std::vector<std::size_t>(kPieces, kPieceSize)},
        {"many rounds of uneven pieces", manyRounds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int threads = testing::threadCount();
        std::string all = "head";
        RingSha256 ring(startedWith(all), kPieceSize, kPieces);
        for (std::size_t index = 0; index < c.sizes.size(); ++index) {
            const std::string bytes = pieceBytes(index, c.sizes[index]);
            char* buffer = ring.nextBuffer();
            std::memcpy(buffer, bytes.data(), bytes.size());
            ring.submit(bytes.size());
            // The caller still reads what it handed over, while the helper hashes it.
            EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
            all += bytes;
        }
        EXPECT_EQ(ring.finishHex(), sha256Hex(all));
        // The ring is still in scope here, so finishHex itself must have ended the helper, not the
        // destructor.
        EXPECT_EQ(testing::threadCountOnceSettled(threads), threads);
    }
}

TEST(RingSha256Test, DroppedUnfinishedItJoinsItsHelper) {
    const int threads = testing::threadCount();
    {
        RingSha256 ring(Sha256(), kPieceSize, kPieces);
        EXPECT_EQ(testing::threadCount(), threads + 1);
        // Twelve pieces go three times round the ring, and the block then ends without finishHex.
        for (std::size_t index = 0; index < 3 * kPieces; ++index) {
            std::memset(ring.nextBuffer(), 'x', kPieceSize);
            ring.submit(kPieceSize);
        }
    }
    EXPECT_EQ(testing::threadCountOnceSettled(threads), threads);
}

}  // namespace
}  // namespace korvel

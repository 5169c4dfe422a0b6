/*
 * Checks that a picture's size is read from its header alone and that decoding takes its memory
 * from the allocator passed in. RecordingAllocator refuses allocations above a limit and records
 * who asked, which makes running out of memory repeatable. In the threaded test, two such
 * allocators share a Rendezvous that holds the decodes at the same points, so their allocations
 * overlap for certain and any mix-up shows in the recorded thread ids.
 */
#include "platform/image_decoder.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/png_image.h"

namespace korvel::platform {
namespace {

using testing::patternPixels;
using testing::pngOf;

// Only a view into the string, which must outlive the use of the pointer.
const unsigned char* bytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Holds each of two threads at its first allocations until the other has reached the same
// one, so from the first to the last of them both decodes are running, each meant to be under
// its own allocator. A thread that made fewer (a fault) makes up the rest after its decode, so
// the other is never left waiting.
class Rendezvous {
public:
    static constexpr int kHeldAllocations = 2;

    void allocating() {
        // After its second allocation a thread is no longer held, so the decode that runs out of
        // memory early cannot block the longer one.
        if (reached() < kHeldAllocations) arrive();
    }

    void decoded() {
        while (reached() < kHeldAllocations) arrive();
    }

private:
    // Counted per thread, but shared by every Rendezvous that thread uses. A second one on the
    // same thread would find the count used up, so each test run needs fresh threads.
    static int& reached() {
        thread_local int count = 0;
        return count;
    }

    void arrive() {
        ++reached();
        barrier_.arrive_and_wait();
    }

    // The barrier starts over after each meeting, so one object serves both held allocations.
    std::barrier<> barrier_{2};
};

// Grants up to `limit` bytes in any one allocation and notes every thread that asked it.
class RecordingAllocator final : public DecodeAllocator {
public:
    explicit RecordingAllocator(std::size_t limit, Rendezvous* rendezvous = nullptr)
        : limit_(limit), rendezvous_(rendezvous) {}

    void* allocate(std::size_t size) noexcept override {
        note();
        return size <= limit_ ? std::malloc(size) : nullptr;
    }

    // A refusal leaves the old block untouched, as realloc itself does on failure, so the caller
    // still owns it.
    void* reallocate(void* memory, std::size_t, std::size_t newSize) noexcept override {
        note();
        return newSize <= limit_ ? std::realloc(memory, newSize) : nullptr;
    }

    std::size_t calls() {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

    std::set<std::thread::id> threads() {
        const std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    // The lock is released before waiting at the rendezvous. If both decodes wrongly used one
    // allocator, waiting with the lock held would keep the other thread from ever arriving, and
    // the test would hang instead of failing.
    void note() noexcept {
        {
            const std::lock_guard lock(mutex_);
            ++calls_;
            threads_.insert(std::this_thread::get_id());
        }
        if (rendezvous_ != nullptr) rendezvous_->allocating();
    }

    std::size_t limit_;
    Rendezvous* rendezvous_;
    std::mutex mutex_;
    std::size_t calls_ = 0;
    std::set<std::thread::id> threads_;
};

TEST(ImageDecoderTest, ReadsTheClaimedSizeWithoutAPictureCap) {
    const std::string png = pngOf(patternPixels(40, 30), 40, 30);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::pair<int, int>> size;
    } cases[] = {
        {"png", png, std::pair{40, 30}},
        {"wider than any picture the hub asks for", testing::withClaimedSize(png, 5000, 7), std::pair{5000, 7}},
        {"no png", "GIF89a and more", std::nullopt},
        {"cut in its header", png.substr(0, 20), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PictureSize> size = readPictureSize(bytesOf(c.bytes), c.bytes.size());
        ASSERT_EQ(size.has_value(), c.size.has_value());
        if (size) {
            EXPECT_EQ(std::pair(size->width, size->height), *c.size);
        }
    }
}

TEST(ImageDecoderTest, DecodesThroughTheGivenAllocatorAndSaysWhyNot) {
    const std::string png = pngOf(patternPixels(40, 30), 40, 30);
    RecordingAllocator generous(1 << 20);
    const DecodedPicture picture = decodePictureRgba(bytesOf(png), png.size(), generous);
    EXPECT_EQ(picture.rgba, patternPixels(40, 30));
    EXPECT_EQ(std::pair(picture.width, picture.height), std::pair(40, 30));
    EXPECT_EQ(picture.failure, "");
    EXPECT_GT(generous.calls(), 0u);

    struct Case {
        const char* name;
        std::string bytes;
        std::size_t limit;
        const char* failure;
    } cases[] = {
        {"every allocation refused", png, 0, "outofmem"},
        {"pixels beyond the limit", png, 40 * 30 * 4 - 1, "outofmem"},
        {"no png", "GIF89a and more", 1 << 20, "unknown image type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingAllocator allocator(c.limit);
        const DecodedPicture failed = decodePictureRgba(bytesOf(c.bytes), c.bytes.size(), allocator);
        EXPECT_TRUE(failed.rgba.empty());
        // A failed decode leaves no half result: no pixels, and a size of zero.
        EXPECT_EQ(std::pair(failed.width, failed.height), std::pair(0, 0));
        EXPECT_EQ(failed.failure, c.failure);
    }
}

TEST(ImageDecoderTest, TwoThreadsDecodeAtOnceEachUnderItsOwnAllocator) {
    const std::string png = pngOf(patternPixels(64, 64), 64, 64);
    Rendezvous rendezvous;
    // Room for the compressed bytes, its first allocation, but not for the pixels.
    RecordingAllocator small(64 * 64 * 4 - 1, &rendezvous);
    // Ample for the 64 * 64 * 4 = 16384 bytes of pixels, which the small allocator misses by one
    // byte.
    RecordingAllocator large(1 << 20, &rendezvous);
    DecodedPicture refused;
    DecodedPicture granted;
    std::thread::id refusedThread;
    std::thread::id grantedThread;
    std::thread first([&] {
        refusedThread = std::this_thread::get_id();
        refused = decodePictureRgba(bytesOf(png), png.size(), small);
        rendezvous.decoded();
    });
    std::thread second([&] {
        grantedThread = std::this_thread::get_id();
        granted = decodePictureRgba(bytesOf(png), png.size(), large);
        rendezvous.decoded();
    });
    // Both threads are joined before their results are read, as nothing else guards those
    // variables.
    first.join();
    second.join();
    EXPECT_EQ(refused.failure, "outofmem");
    EXPECT_TRUE(refused.rgba.empty());
    EXPECT_EQ(granted.failure, "");
    EXPECT_EQ(granted.rgba, patternPixels(64, 64));
    // One thread id each: had a decode picked up the other's allocator, its id would appear in the
    // wrong set.
    EXPECT_EQ(small.threads(), std::set{refusedThread});
    EXPECT_EQ(large.threads(), std::set{grantedThread});
    // Proves that the refused decode itself made both held allocations, so the threads really met
    // while decoding and not in decoded().
    EXPECT_GE(small.calls(), std::size_t{Rendezvous::kHeldAllocations});
}

}  // namespace
}  // namespace korvel::platform

// Counts the heap blocks that still hold a given text when they are freed, for tests that no copy
// of a secret is left behind in released memory. Include it in one test file of a binary only: it
// defines the program's free, which looks at each block before handing it to the C library's.
#pragma once

#include <malloc.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string_view>

extern "C" void __libc_free(void* block) noexcept;

namespace korvel::testing {

// One watch at a time; its text is kept in fixed storage, so a thread that frees a block while
// the watch ends never reads freed memory.
class FreedTextWatch {
public:
    explicit FreedTextWatch(std::string_view text) {
        if (text.empty() || text.size() > sizeof watchedText || watchedSize.load() != 0) {
            throw std::logic_error("A freed-text watch takes one short text at a time.");
        }
        std::copy(text.begin(), text.end(), watchedText);
        holding.store(0);
        watchedSize.store(text.size());
    }
    ~FreedTextWatch() { watchedSize.store(0); }
    FreedTextWatch(const FreedTextWatch&) = delete;
    FreedTextWatch& operator=(const FreedTextWatch&) = delete;

    // The blocks freed so far under this watch whose bytes still held the text.
    int blocksHoldingText() const { return holding.load(); }

    static void look(void* block) noexcept {
        const std::size_t size = watchedSize.load();
        if (size == 0 || block == nullptr) return;
        if (::memmem(block, ::malloc_usable_size(block), watchedText, size) != nullptr) holding.fetch_add(1);
    }

private:
    static inline char watchedText[256];
    static inline std::atomic<std::size_t> watchedSize{0};
    static inline std::atomic<int> holding{0};
};

}  // namespace korvel::testing

extern "C" void free(void* block) noexcept {
    korvel::testing::FreedTextWatch::look(block);
    __libc_free(block);
}

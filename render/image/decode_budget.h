// A per-thread cap on the bytes the image decoder may allocate, lowered by scopes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

inline constexpr std::uint64_t kUnlimitedDecodeBudget = ~std::uint64_t{0};

// Lowers the calling thread's budget for its lifetime; what is spent inside stays charged to
// the budget outside. Create and destroy it on the same thread.
class DecodeBudgetScope {
public:
    explicit DecodeBudgetScope(std::uint64_t limit) noexcept;
    ~DecodeBudgetScope();
    DecodeBudgetScope(const DecodeBudgetScope&) = delete;
    DecodeBudgetScope& operator=(const DecodeBudgetScope&) = delete;

private:
    std::uint64_t previous_;
    std::uint64_t budget_;
};

// The bytes the calling thread's decoder may still allocate.
std::uint64_t decodeBudget() noexcept;

// The decoder's allocation functions: they fail (null) rather than exceed the budget, and
// charge what they take. Freed memory is never credited back.
void* budgetMalloc(std::size_t size) noexcept;
void* budgetRealloc(void* pointer, std::size_t oldSize, std::size_t newSize) noexcept;

}  // namespace korvel

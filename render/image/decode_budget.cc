/*
 * Keeps one remaining-bytes counter per thread, which scopes lower and the allocation functions
 * draw from.
 */
#include "render/image/decode_budget.h"

#include <algorithm>
#include <cstdlib>

namespace korvel {
namespace {

thread_local std::uint64_t threadBudget = kUnlimitedDecodeBudget;

void charge(std::uint64_t bytes) noexcept {
    // The unlimited value is a marker and is never reduced. Callers compare with the budget first,
    // so the subtraction cannot wrap.
    if (threadBudget != kUnlimitedDecodeBudget) threadBudget -= bytes;
}

}  // namespace

DecodeBudgetScope::DecodeBudgetScope(std::uint64_t limit) noexcept
    : previous_(threadBudget), budget_(std::min(limit, threadBudget)) {
    threadBudget = budget_;
}

DecodeBudgetScope::~DecodeBudgetScope() {
    // With 100 outside, a limit of 60 and 20 spent inside, 100 - (60 - 40) leaves 80.
    threadBudget = previous_ == kUnlimitedDecodeBudget ? kUnlimitedDecodeBudget : previous_ - (budget_ - threadBudget);
}

std::uint64_t decodeBudget() noexcept { return threadBudget; }

void* budgetMalloc(std::size_t size) noexcept {
    if (size > threadBudget) return nullptr;
    void* memory = std::malloc(size);
    if (memory != nullptr) charge(size);
    return memory;
}

void* budgetRealloc(void* pointer, std::size_t oldSize, std::size_t newSize) noexcept {
    const std::uint64_t growth = newSize > oldSize ? newSize - oldSize : 0;
    if (growth > threadBudget) return nullptr;
    void* memory = std::realloc(pointer, newSize);
    if (memory != nullptr) charge(growth);
    return memory;
}

}  // namespace korvel

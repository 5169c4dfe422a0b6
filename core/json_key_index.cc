#include "core/json_key_index.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace korvel {

namespace {

std::size_t keyHash(const JsonObject::Storage& members, std::size_t position) {
    return std::hash<std::string_view>()(members[position].first);
}

}  // namespace

bool JsonKeyIndex::insert(const JsonObject::Storage& members, std::size_t position) {
    // At most half the slots are used, so a probe always meets a free slot.
    if (2 * (count_ + 1) > slots_.size()) grow(members);
    const std::string& key = members[position].first;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = keyHash(members, position) & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == 0) {
            slots_[slot] = static_cast<std::uint32_t>(position + 1);
            ++count_;
            return true;
        }
        const std::string& other = members[slots_[slot] - 1].first;
        if (other.size() == key.size() && std::memcmp(other.data(), key.data(), key.size()) == 0) return false;
    }
}

void JsonKeyIndex::grow(const JsonObject::Storage& members) {
    // Growing fourfold, the tables given up along the way add a third to the last one, not all
    // of it: the heap keeps what they held.
    std::vector<std::uint32_t> larger(slots_.empty() ? 64 : 4 * slots_.size(), 0);
    const std::size_t mask = larger.size() - 1;
    for (std::uint32_t entry : slots_) {
        if (entry == 0) continue;
        std::size_t slot = keyHash(members, entry - 1) & mask;
        while (larger[slot] != 0) slot = (slot + 1) & mask;
        larger[slot] = entry;
    }
    slots_ = std::move(larger);
}

}  // namespace korvel

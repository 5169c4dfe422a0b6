// The reader's index of one large object's keys, to find a repeated key without scanning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/json.h"

namespace korvel {

// Positions of members on a scratch stack, hashed by key in an open table of four-byte
// slots probed in turn. Positions stay valid wherever the stack keeps the members.
class JsonKeyIndex {
public:
    // Adds the member at `position`; false when an indexed member has the same key.
    bool insert(const JsonObject::Storage& members, std::size_t position);

private:
    void grow(const JsonObject::Storage& members);

    std::vector<std::uint32_t> slots_;  // position + 1, or 0 for a free slot
    std::size_t count_ = 0;
};

}  // namespace korvel

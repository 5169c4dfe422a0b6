// Reads newline-ended lines from a descriptor it does not own, holding at most a bounded part
// of any line in memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/handle.h"

namespace hub::mcp {

// A handle on a descriptor that stays open when the handle goes.
korvel::platform::Handle borrowedDescriptor(int descriptor);

class LineReader {
public:
    // What becomes of bytes after the last newline when the input ends.
    enum class LastLine { Dropped, Kept };

    // Lines longer than `limit` bytes come out cut to limit + 1 bytes, so a reader of at most
    // `limit` bytes refuses them; the rest up to their newline is read and dropped.
    LineReader(int descriptor, std::size_t limit, LastLine last)
        : descriptor_(descriptor), limit_(limit), last_(last) {}

    // The next line without its newline (a carriage return before it stays); nothing at the end
    // of input or on a read error.
    std::optional<std::string> next();

private:
    int descriptor_;
    std::size_t limit_;
    LastLine last_;
    bool ended_ = false;
    std::string pending_;  // bytes read past the last line handed out
};

}  // namespace hub::mcp

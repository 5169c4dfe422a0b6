/*
 * Splits the bytes of a descriptor into lines: next() first searches what the previous read left
 * in pending_, and reads another piece only when no newline is there. A handle whose closer does
 * nothing lets it use the platform's read call without taking the descriptor over.
 */
#include "mcp/line_reader.h"

#include <algorithm>

#include "platform/files.h"

namespace hub::mcp {
namespace {

constexpr std::size_t kReadPiece = 65536;

void keepOpen(int) noexcept {}

}  // namespace

korvel::platform::Handle borrowedDescriptor(int descriptor) { return korvel::platform::Handle(descriptor, keepOpen); }

std::optional<std::string> LineReader::next() {
    if (ended_) return std::nullopt;
    const korvel::platform::Handle input = borrowedDescriptor(descriptor_);
    std::string line;
    bool started = false;
    char piece[kReadPiece];
    for (;;) {
        const std::size_t newline = pending_.find('\n');
        const std::size_t take = newline == std::string::npos ? pending_.size() : newline;
        // With limit 4, abcdefgh comes out as abcde. The outer test keeps limit_ + 1 - line.size()
        // from wrapping below zero.
        if (line.size() <= limit_) line.append(pending_, 0, std::min(take, limit_ + 1 - line.size()));
        if (newline != std::string::npos) {
            pending_.erase(0, newline + 1);
            return line;
        }
        // Bytes after the last newline set this, so input that ends in a newline yields no extra
        // empty line.
        started = started || !pending_.empty();
        pending_.clear();
        const std::optional<std::size_t> got = korvel::platform::readSome(input, piece, sizeof piece);
        if (!got || *got == 0) {
            ended_ = true;
            if (started && last_ == LastLine::Kept) return line;
            return std::nullopt;
        }
        pending_.assign(piece, *got);
    }
}

}  // namespace hub::mcp

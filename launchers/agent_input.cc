/*
 * Cuts a byte stream into lines through one buffer. The bytes from start_ on are read but not yet
 * returned; readLine uses them up before it calls fill for another chunk.
 */
#include "launchers/agent_input.h"

#include <optional>

#include "platform/files.h"

namespace hub {

namespace {

constexpr std::size_t kChunk = 65536;

// Given to the Handle as its close function, so the descriptor stays open for its owner.
void keepOpen(int) noexcept {}

}  // namespace

AgentInput::AgentInput(int descriptor) : input_(descriptor, keepOpen) {}

bool AgentInput::fill() {
    // Drops consumed bytes first, so the buffer does not grow with the whole input.
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kChunk);
    const std::optional<std::size_t> got = korvel::platform::readSome(input_, buffer_.data() + had, kChunk);
    buffer_.resize(had + got.value_or(0));
    return got.value_or(0) > 0;
}

bool AgentInput::readLine(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        const std::size_t end = buffer_.find('\n', start_);
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        // Makes an empty line count as a line, and returns a last line without LF before the end
        // is reported.
        any = any || stop > start_ || end != std::string::npos;
        // Past the limit only the fact that the line is too long matters.
        if (line.size() <= kLineLimit)
            line.append(buffer_, start_, std::min(stop - start_, kLineLimit + 1 - line.size()));
        if (end != std::string::npos) {
            start_ = end + 1;
            return true;
        }
        start_ = buffer_.size();
        if (!fill()) return any;
    }
}

}  // namespace hub

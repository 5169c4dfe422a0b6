// The agent's standard input, read one line at a time with a bound on what a line may hold.
#pragma once

#include <cstddef>
#include <string>

#include "platform/handle.h"

namespace hub {

class AgentInput {
public:
    static constexpr std::size_t kLineLimit = 16777216;

    // Reads the descriptor without owning it.
    explicit AgentInput(int descriptor);

    // The next line without its LF into `line`; false at the end of input or when reading fails.
    // A line longer than the limit comes back as its first kLineLimit + 1 bytes, the rest dropped.
    bool readLine(std::string& line);

private:
    bool fill();

    korvel::platform::Handle input_;
    std::string buffer_;
    std::size_t start_ = 0;
};

}  // namespace hub

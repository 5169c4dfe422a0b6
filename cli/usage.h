// korvel's usage error and its usage text.
#pragma once

#include <stdexcept>
#include <string>

namespace hub {

// An error in the command line; its message is a short phrase without a final full stop.
class Usage : public std::runtime_error {
public:
    explicit Usage(const std::string& message) : std::runtime_error(message) {}
};

// The text `korvel help` prints, every line ended by a line feed.
std::string usageText();

}  // namespace hub

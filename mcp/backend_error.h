// A failure of a workspace backend, or of the exchange with it, as the agent is told it: a
// sentence and a data object whose string member "kind" names the failure.
#pragma once

#include <stdexcept>
#include <string>

#include "core/json.h"

namespace hub::mcp {

class BackendError : public std::runtime_error {
public:
    BackendError(const std::string& message, korvel::Json data);

    // Always an object with a string "kind".
    const korvel::Json& data() const noexcept { return data_; }

private:
    korvel::Json data_;
};

// An error whose data is {"kind": kind} alone.
BackendError backendError(const std::string& message, const std::string& kind);

}  // namespace hub::mcp

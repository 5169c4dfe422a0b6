// The error on which front ends offer to install an engine version that no ready installation
// provides.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace hub {

// The Cloud draft a flow expects to open once the engine is installed.
struct ExpectedDraft {
    std::string engine;
    std::int64_t revision = 0;
    bool operator==(const ExpectedDraft&) const = default;
};

class MissingVersion : public std::runtime_error {
public:
    // An empty version asks for any installation.
    MissingVersion(std::string version, bool catalogAvailable);

    std::string version;
    bool installable;                    // a version is named and a catalog can provide it
    std::string projectName;             // filled in by the project-link flow
    std::optional<ExpectedDraft> draft;  // filled in by the Cloud editor flow
};

}  // namespace hub

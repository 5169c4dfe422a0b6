// The engine's VS Code extension: which version VS Code has, and installing the shipped one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace studio::vscode {

inline constexpr const char* kExtensionId = "vorblend.korvel-logic";
inline constexpr const char* kShippedVersion = "0.4.2";
inline constexpr const char* kPackageName = "korvel-logic.vsix";

struct Status {
    // 0 VS Code not found; 1 the check failed; 2 not installed; 3 older than the shipped
    // version; 4 the shipped version or newer.
    std::int32_t state = 0;
    std::string version;  // the installed version for states 3 and 4
};

// The extension's state in that VS Code (2, 3 or 4, the highest version when several are
// listed); throws on any failure.
Status extensionStatus(const std::filesystem::path& code);

// Never throws: a missing VS Code is state 0, any other failure state 1.
Status status();

// Installs the package unless the shipped version or a newer one is there, then saves the
// launcher of the package's installation root; returns the final state, 4.
Status installExtension(const std::filesystem::path& package);

}  // namespace studio::vscode

// Engine programs still running from an engine folder, which stop any change of that folder.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace hub {

// Raised while engine programs run from a version's folder; one hint per kind of program.
class RuntimeInUse : public std::runtime_error {
public:
    RuntimeInUse(std::string version, std::vector<std::string> hints);

    const std::string& version() const { return version_; }
    const std::vector<std::string>& hints() const { return hints_; }

private:
    std::string version_;
    std::vector<std::string> hints_;
};

// Throws RuntimeInUse when an engine program runs from exactly this folder (by identity, so
// another spelling of the folder counts and a subfolder does not).
void findRuntimeUsers(const std::filesystem::path& folder);

}  // namespace hub

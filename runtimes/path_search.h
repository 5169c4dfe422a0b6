// The places PATH offers for a program name, in PATH's order.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace hub {

// Each absolute PATH entry joined with the file name; empty, relative and non-UTF-8 entries
// offer nothing, so the working folder is never searched.
std::vector<std::filesystem::path> pathCandidates(std::string_view fileName);

}  // namespace hub

/*
 * Flags and options are cut out of the vector as they are read, so a command calls
 * expectPositionals last: whatever is still there must be its positionals, and an unknown "--word"
 * is refused.
 */
#include "cli/arguments.h"

#include <algorithm>

#include "cli/usage.h"

namespace hub {

bool isPositional(std::string_view argument) { return !argument.empty() && !argument.starts_with("--"); }

void shiftArgument(Arguments& arguments) {
    if (!arguments.empty()) arguments.erase(arguments.begin());
}

void expectPositionals(const Arguments& arguments, std::size_t n) {
    if (arguments.size() != n) throw Usage("Missing or unexpected argument");
    if (!std::all_of(arguments.begin(), arguments.end(), [](const std::string& a) { return isPositional(a); })) {
        throw Usage("Expected a positional argument");
    }
}

// A repeated flag leaves its second copy behind, which expectPositionals then refuses.
bool takeFlag(Arguments& arguments, std::string_view name) {
    const auto found = std::find(arguments.begin(), arguments.end(), name);
    if (found == arguments.end()) return false;
    arguments.erase(found);
    return true;
}

std::string takeOption(Arguments& arguments, std::string_view name, std::string fallback) {
    const auto found = std::find(arguments.begin(), arguments.end(), name);
    if (found == arguments.end()) return fallback;
    const auto value = found + 1;
    if (value == arguments.end() || !isPositional(*value)) throw Usage("Expected a value for " + std::string(name));
    // The search can start past the value, which is known not to begin with two hyphens.
    if (std::find(value + 1, arguments.end(), name) != arguments.end()) {
        throw Usage("Duplicate option " + std::string(name));
    }
    // Moved out first, because the erase destroys both strings: {"--id", "a", "p"} returns "a" and
    // leaves {"p"}.
    std::string taken = std::move(*value);
    arguments.erase(found, value + 1);
    return taken;
}

}  // namespace hub

// The argument helpers every korvel command uses to take its flags, options and positionals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hub {

using Arguments = std::vector<std::string>;

// A non-empty argument that does not begin with two hyphens.
bool isPositional(std::string_view argument);

// Removes the first argument, which the caller has read.
void shiftArgument(Arguments& arguments);

// Exactly n arguments, all positional; refuses the count first, then a non-positional one.
void expectPositionals(const Arguments& arguments, std::size_t n);

// Removes the first argument equal to name and says whether there was one.
bool takeFlag(Arguments& arguments, std::string_view name);

// The value after name, both removed; fallback when name is absent. The value must be
// positional and name may stand only once.
std::string takeOption(Arguments& arguments, std::string_view name, std::string fallback = {});

}  // namespace hub

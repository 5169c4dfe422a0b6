// The command line a root launcher passes on: its arguments after the program name, as UTF-8.
#pragma once

#include <string>
#include <vector>

namespace hub {

// Throws the conversion's system error for an argument that is not UTF-8.
std::vector<std::string> launchArguments(int argc, char** argv);

}  // namespace hub

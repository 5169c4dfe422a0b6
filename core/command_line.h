// The launch record of a child program and the command line built from it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

struct LaunchCommand {
    std::filesystem::path exe;      // the program; must be absolute
    std::filesystem::path cwd;      // the child's working folder; must be absolute
    std::vector<std::string> args;  // UTF-8 arguments after the program, in order
};

// The argument as it stands in a command line: unchanged when it needs no quotes, else quoted
// with the backslashes before a quote and at the end doubled. A NUL byte throws
// "NUL in launch argument".
std::string quoteArgument(std::string_view argument);

// The whole command line in UTF-8: the quoted program, then a space and each quoted argument.
// With hideLinks an argument holding "://" shows as <link>.
std::string describeCommand(const LaunchCommand& command, bool hideLinks);

}  // namespace korvel

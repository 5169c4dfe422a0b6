/*
 * Collects the arguments after the program name as UTF-8 strings, giving an empty list when there
 * are none.
 */
#include "launchers/launch_arguments.h"

#include <filesystem>

#include "core/text.h"

namespace hub {

std::vector<std::string> launchArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(korvel::pathToUtf8(std::filesystem::path(argv[i])));
    return arguments;
}

}  // namespace hub

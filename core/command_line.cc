/*
 * Builds command line text from a program and its arguments, quoting each so that spaces and
 * quotes stay inside one argument.
 */
#include "core/command_line.h"

#include "core/text.h"

#include <stdexcept>

namespace korvel {

std::string quoteArgument(std::string_view argument) {
    if (argument.find('\0') != std::string_view::npos) {
        throw std::runtime_error("NUL in launch argument");
    }
    constexpr std::string_view needsQuotes = " \t\r\n\"&|<>^";
    // An empty argument goes on to be quoted as "", or it would vanish from the line.
    if (!argument.empty() && argument.find_first_of(needsQuotes) == std::string_view::npos) {
        return std::string(argument);
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character is known: one before a quote becomes
        // three, one before a letter stays one.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    // Doubled so that a trailing backslash does not escape the closing quote.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

std::string describeCommand(const LaunchCommand& command, bool hideLinks) {
    std::string line = quoteArgument(toUtf8(command.exe));
    for (const std::string& argument : command.args) {
        line += ' ';
        if (hideLinks && argument.find("://") != std::string::npos) {
            line += "<link>";
        } else {
            line += quoteArgument(argument);
        }
    }
    return line;
}

}  // namespace korvel

#include "cli/output.h"

#include <cstdio>
#include <string>

#include "core/text.h"
#include "platform/output.h"

namespace hub {

namespace {

// The first failure to write the results; after it nothing more is written, so the output
// cannot go on with a piece missing.
std::error_code outputError;

// Written at once, unbuffered, so the order holds beside children that share the streams. A
// reader that has gone away wants nothing more and is no failure.
void writeResult(std::string_view bytes) {
    if (outputError) return;
    const std::error_code error = korvel::platform::writeStandardOutput(bytes);
    if (error && error != std::errc::broken_pipe) outputError = error;
}

}  // namespace

void printText(std::string_view text) { writeResult(korvel::terminalText(text)); }

void printLine(std::string_view text) { printText(std::string(text) + "\n"); }

void printJson(const korvel::Json& document) { writeResult(document.dump() + "\n"); }

std::error_code outputFailure() { return outputError; }

// Nowhere is left to report a failure to write standard error.
void writeNote(std::string_view text) {
    const std::string shown = korvel::terminalText(text);
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fflush(stderr);
}

void noteLine(std::string_view text) { writeNote(std::string(text) + "\n"); }

void reportFailure(std::string_view message, bool usage) {
    std::string line = "korvel: " + std::string(message);
    if (usage) line += ". Run 'korvel help' for usage.";
    noteLine(line);
}

}  // namespace hub

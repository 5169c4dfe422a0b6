#include "cli/output.h"

#include <cstdio>
#include <string>

#include "core/text.h"

namespace hub {

namespace {

// Written and flushed at once, so the order holds beside children that share the streams.
void writeAll(std::FILE* stream, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

}  // namespace

void printText(std::string_view text) { writeAll(stdout, korvel::terminalText(text)); }

void printLine(std::string_view text) { printText(std::string(text) + "\n"); }

void printJson(const korvel::Json& document) { writeAll(stdout, document.dump() + "\n"); }

void writeNote(std::string_view text) { writeAll(stderr, korvel::terminalText(text)); }

void noteLine(std::string_view text) { writeNote(std::string(text) + "\n"); }

void reportFailure(std::string_view message, bool usage) {
    std::string line = "korvel: " + std::string(message);
    if (usage) line += ". Run 'korvel help' for usage.";
    noteLine(line);
}

}  // namespace hub

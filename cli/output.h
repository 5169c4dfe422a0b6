// What korvel writes: result lines and JSON on standard output, notes, prompts and errors on
// standard error. Text is shown with control characters and bytes outside UTF-8 escaped, so no
// message can carry terminal control sequences; JSON is written as the views produce it.
#pragma once

#include <string_view>
#include <system_error>

#include "core/json.h"

namespace hub {

// Result text as it stands.
void printText(std::string_view text);

// One text line of results, a line feed added.
void printLine(std::string_view text);

// One compact JSON document and a line feed.
void printJson(const korvel::Json& document);

// The first failure to write the results on standard output, a reader gone away aside; none
// while every result was written.
std::error_code outputFailure();

// Text on standard error as it stands (a prompt keeps its own ending).
void writeNote(std::string_view text);

// A note line on standard error, a line feed added.
void noteLine(std::string_view text);

// "korvel: " + message on standard error; a usage error adds the pointer to help.
void reportFailure(std::string_view message, bool usage);

}  // namespace hub

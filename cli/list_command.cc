/*
 * Prints the Hub's projects, engine installations or releases, whichever the command word names.
 * One template serves all three lists: it receives a function that makes a text line and one that
 * makes a JSON view, so both forms show the same entries in the same order.
 */
#include "cli/list_command.h"

#include <cstdint>
#include <string>
#include <vector>

#include "cli/json_views.h"
#include "cli/output.h"
#include "core/format_size.h"
#include "core/text.h"

namespace hub {

namespace {

// Both results are two characters wide, so marked and unmarked names start in the same column.
std::string marked(bool mark) { return mark ? "* " : "  "; }

std::string projectLine(const Project& project) {
    // A favorite named Demo with no version and a lost file reads "* Demo | default | PATH
    // (missing)".
    return marked(project.favorite) + project.name + " | " + (project.version.empty() ? "default" : project.version) +
           " | " + korvel::toUtf8(project.file) + (project.exists ? "" : " (missing)");
}

std::string installLine(const Runtime& runtime) {
    return marked(runtime.isDefault) + runtime.version + " | " + runtime.channel + " | " + korvel::toUtf8(runtime.bin) +
           (runtime.ready ? "" : " (unavailable)");
}

std::string releaseLine(const Release& release) {
    return release.version + " | " + release.channel + " | " + formatSize(static_cast<std::uint64_t>(release.bytes));
}

// Every line is made before the first is printed, so a conversion failure prints nothing.
template <typename Entry, typename Line, typename View>
void printEntries(const std::vector<Entry>& entries, bool json, Line line, View view) {
    // An empty list still gives a JSON document, the empty array, while the text form has no lines
    // at all.
    if (json) {
        korvel::Json::Array views;
        for (const Entry& entry : entries) views.push_back(view(entry));
        printJson(korvel::Json(std::move(views)));
        return;
    }
    std::string text;
    for (const Entry& entry : entries) text += line(entry) + "\n";
    printText(text);
}

}  // namespace

int listCommand(Hub& hub, std::string_view word, Arguments arguments) {
    const bool json = takeFlag(arguments, "--json");
    expectPositionals(arguments, 0);
    if (word == "projects") {
        printEntries(hub.projects(), json, projectLine, projectJson);
    } else if (word == "installs") {
        printEntries(hub.runtimes(), json, installLine, installJson);
    } else {
        // Every word other than the two above ends here, so the caller must pass only the three
        // known ones.
        printEntries(hub.releases(nullptr), json, releaseLine, releaseJson);
    }
    return 0;
}

}  // namespace hub

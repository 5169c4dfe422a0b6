#include <algorithm>

#include "core/hub.h"
#include "core/project_history.h"
#include "core/text.h"

namespace hub {

// Only a history that holds a Cloud working copy beside another entry can hold a superseded one.
// An entry whose text is no path lies nowhere, so it is no working copy either.
void Hub::tidyHistory(korvel::Json& working) const {
    const korvel::Json::Array& history = historyOf(working);
    const auto cloudCopy = [](const korvel::Json& entry) {
        return korvel::isPathText(entry.getString("file", "")) && isCloudCopyEntry(entry);
    };
    if (history.size() < 2 || std::none_of(history.begin(), history.end(), cloudCopy)) {
        return;
    }
    korvel::Json::Array pruned = history;
    collectProjects(working, &pruned);
    working.member("history") = std::move(pruned);
}

}  // namespace hub

#include <algorithm>

#include "core/hub.h"
#include "core/project_history.h"

namespace hub {

// Only a history that holds a Cloud working copy beside another entry can hold a superseded one.
void Hub::tidyHistory(korvel::Json& working) const {
    const korvel::Json::Array& history = historyOf(working);
    if (history.size() < 2 || std::none_of(history.begin(), history.end(), isCloudCopyEntry)) {
        return;
    }
    korvel::Json::Array pruned = history;
    collectProjects(working, &pruned);
    working.member("history") = std::move(pruned);
}

}  // namespace hub

// The model every front end works through: the program folder, the Hub storage folder and the
// settings document hub.json, changed only by one locked transaction at a time.
#pragma once

#include <filesystem>
#include <functional>

#include "core/json.h"

namespace hub {

// How the project list is shown.
struct ProjectView {
    bool grid = true;         // cards in a grid; false is the list form
    bool sortByName = false;  // the user asked for the list ordered by name
};

class Hub {
public:
    // Both folders are normalised; the settings are read at once.
    Hub(std::filesystem::path programDir, std::filesystem::path home);

    const std::filesystem::path& programDir() const { return programDir_; }
    const std::filesystem::path& home() const { return home_; }
    // The document as last read or written.
    const korvel::Json& settings() const { return settings_; }

    // The storage folder's versions folder, as a path only.
    std::filesystem::path versionsDirectory() const;

    // Rereads hub.json.
    void reload();

    // One transaction: under hub.lock, rereads the file, applies the change to a copy and writes
    // the copy atomically when it differs. When the change throws, nothing is written.
    void update(const std::function<void(korvel::Json&)>& change);

    ProjectView projectView() const;
    void setProjectView(const ProjectView& view);

private:
    // Drops history entries of Cloud working copies that a better copy supersedes.
    void tidyHistory(korvel::Json& working) const;

    std::filesystem::path programDir_;
    std::filesystem::path home_;
    korvel::Json settings_;
};

}  // namespace hub

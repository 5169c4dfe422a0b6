// The model every front end works through: the program folder, the Hub storage folder and the
// settings document hub.json, changed only by one locked transaction at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cancel.h"
#include "core/command_line.h"
#include "core/json.h"
#include "core/project.h"
#include "core/release.h"
#include "core/runtime.h"

namespace hub {

// How the project list is shown.
struct ProjectView {
    bool grid = true;         // cards in a grid; false is the list form
    bool sortByName = false;  // the user asked for the list ordered by name
};

class Hub {
public:
    // Folders, the settings transaction and the project view (hub.cc)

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

    // Projects (project_read.cc, project_list.cc, project_history.cc)

    // The project of a manifest or project folder, read from disk; favourite, opening time and
    // cover preference stay at their defaults.
    Project readProject(const std::filesystem::path& path) const;
    // The project a command means (project_find.cc): of PROJECT (a manifest, a file or folder
    // inside a project, a Hub project name), else of the nearest folder above the working folder
    // that holds one manifest; an empty record when PROJECT is empty and none lies above. The
    // project need not be listed, and nothing is recorded.
    Project findProject(std::string_view project) const;

    // The project list from the settings in memory: the history, the editor's projects and the
    // program's own, favourites first, then the most recent.
    std::vector<Project> projects() const;
    // The list from a settings document. With a history to prune, only the history is a source,
    // and the entries of Cloud working copies that lose to a better copy leave that history.
    std::vector<Project> collectProjects(const korvel::Json& settings, korvel::Json::Array* pruneHistory) const;
    // How many threads read the projects of one listing, the calling thread among them (at least
    // 1, which reads them all on the calling thread). The list is the same for any count.
    void setProjectReaders(unsigned count) { projectReaders_ = count == 0 ? 1 : count; }

    // Record the project at the front of the history; opening also stamps the time.
    Project track(const std::filesystem::path& path, bool opening);
    void favorite(const std::filesystem::path& path, bool favorite);
    void preferProjectCover(const std::filesystem::path& path, bool prefer);
    // Hides the project from the list; it need not exist.
    void forget(const std::filesystem::path& path);

    // Project arguments (project_resolve.cc)

    // The project a user's argument names: an existing manifest or project folder, read from
    // disk, else the list's entry whose manifest path it is, else the one entry whose name or
    // folder name it is, ignoring case.
    Project resolveProject(std::string_view argument) const;

    // Engine pins of projects (project_pins.cc)

    // Compare-and-set changes of KorvelVersion.txt: the pin the caller saw (empty: none) must
    // still be there.
    void pin(const std::filesystem::path& path, std::string_view version, const std::optional<std::string>& expected);
    void unpin(const std::filesystem::path& path, std::string_view expected);

    // Release channel and catalog (hub_release_choice.cc)

    // The channel, "stable" or "preview"; the catalog in force and its kind ("disabled",
    // "official", "https", "local").
    std::string effectiveChannel() const;
    std::string feed() const;
    std::string feedKind() const;
    // Whether some catalog is in force (feed() is not empty), without copying its location.
    bool catalogEnabled() const;
    void channel(std::string_view name);
    void setFeed(std::string_view location);
    void resetFeed();
    // The catalog to read for an operation; a channel asks for that channel's official catalog
    // when the official one is in force.
    std::string catalogFor(std::string_view channel) const;

    // Engine installations (hub_runtimes.cc, hub_installs.cc)

    // Read afresh: the program folder's engine, the managed versions and the builds registered in
    // hub.json, newest first, one ready entry marked as the default.
    std::vector<Runtime> runtimes() const;
    // The ready installation of the version (empty: any), the default one first; throws
    // MissingVersion when there is none.
    Runtime resolveRuntime(std::string_view version) const;
    void registerRuntime(const std::filesystem::path& folder);
    void forgetRuntime(const std::filesystem::path& folder);
    void setDefault(const std::filesystem::path& folder);
    // Installs or repairs the version from the catalog of the channel (empty: the one in force);
    // the installation in force before becomes the default when none was chosen.
    void install(std::string_view version, bool repair, std::string_view channel);
    void remove(std::string_view version);

    // Releases and hub updates (hub_updates.cc)

    // The engine releases of the catalog in force, newest first.
    std::vector<Release> releases(CancelFlag cancel) const;
    // The newest release of the channel (empty: the one in force), unless a ready installation
    // has its version or a ready one of that channel is newer.
    std::optional<Release> latestRelease(std::string channel) const;
    // A hub newer than this one in the official catalog in force, or none.
    std::optional<Release> checkHubUpdate(CancelFlag cancel) const;
    // The verified installer of that hub, staged in the storage folder's updates folder.
    std::filesystem::path downloadHubUpdate(const Release& release, CancelFlag cancel) const;

    // Engine programs and new projects (opening/launch_plan.cc, opening/project_open.cc, opening/project_create.cc)

    // The plan of the project's engine program ("editor", "player" or "lsp"): the given version's
    // engine, else the one the project pins, else any.
    korvel::LaunchCommand toolCommand(const Project& project, std::string_view kind, std::string version,
                                      bool offline) const;
    // Starts the editor with the project and records the opening when it ends with 0 (at once
    // without wait); returns its exit code.
    std::uint32_t openProject(const Project& project, std::string version, bool wait, bool offline);
    // An empty project made in the folder by the editor of the version (empty: any).
    Project createProject(const std::filesystem::path& folder, std::string_view version);

    // Cloud project flows (cloud/cloud_checkout.cc)

    // Throws naming the first listed project that is a linked copy of the Cloud project.
    void requireUnlinked(const std::string& origin, const std::string& id);
    // Checks the Cloud project (revision 0: the latest draft) out into the folder with the engine
    // of the version, else the draft's, else any; returns the new working copy.
    Project checkoutCloudProject(const std::string& id, const std::filesystem::path& folder, std::uint64_t revision,
                                 const std::string& version);

private:
    // Cloud working copies in the history (hub_history_tidy.cc)

    // Drops history entries of Cloud working copies that a better copy supersedes.
    void tidyHistory(korvel::Json& working) const;

    std::filesystem::path programDir_;
    std::filesystem::path home_;
    korvel::Json settings_;
    unsigned projectReaders_ = 8;
};

}  // namespace hub

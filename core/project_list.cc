#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "core/ascii.h"
#include "core/file_checks.h"
#include "core/hub.h"
#include "core/hub_home.h"
#include "core/indexed_pool.h"
#include "core/project_history.h"
#include "core/text.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRecentListLimit = 1048576;

// A path that may name a project, with the history entry it came from. A history text that is
// no path (a NUL, bytes outside UTF-8) is never looked up: a system call would read it cut at
// the NUL and address another file. Its path is then the text as it can be shown, and it is
// told apart from others by the stored bytes.
struct Candidate {
    fs::path path;
    const korvel::Json* entry = nullptr;
    bool readable = true;
    std::string storedText = {};
};

using Candidates = std::vector<Candidate>;

Candidate historyCandidate(const korvel::Json& entry) {
    std::string stored = entry.getString("file", "");
    if (korvel::isPathText(stored)) {
        return {.path = korvel::fromUtf8(stored), .entry = &entry};
    }
    return {.path = korvel::escapedText(stored), .entry = &entry, .readable = false, .storedText = std::move(stored)};
}

// The Game.korvelproj of every sub-folder, in name order so that a listing does not depend on
// the order the file system keeps. A folder that cannot be opened yields nothing.
void addProjectFolders(const fs::path& folder, Candidates& out) {
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    if (error) {
        return;
    }
    std::vector<fs::path> found;
    for (; entry != fs::directory_iterator(); ++entry) {
        std::error_code statusError;
        if (entry->is_directory(statusError)) {
            found.push_back(entry->path() / kManifestName);
        }
    }
    std::sort(found.begin(), found.end());
    for (fs::path& path : found) {
        out.push_back({std::move(path)});
    }
}

// recent.txt of the editor: one path a line; only absolute paths count.
void addRecentProjects(const fs::path& list, Candidates& out) {
    const std::string text = readFileLimited(list, kRecentListLimit);
    std::string_view rest = text;
    while (true) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        fs::path path = korvel::fromUtf8(line);
        if (path.is_absolute()) {
            out.push_back({std::move(path)});
        }
        if (end == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(end + 1);
    }
}

// The editor's own projects and recent list; any failure ends this source quietly.
void addEditorProjects(const fs::path& home, Candidates& out) {
    try {
        const fs::path editor = editorDir(home);
        if (checkOrdinaryPath(editor / "Projects", true)) {
            addProjectFolders(editor / "Projects", out);
        }
        if (checkOrdinaryPath(editor / "recent.txt", false)) {
            addRecentProjects(editor / "recent.txt", out);
        }
    } catch (const std::exception&) {
    }
}

// The projects beside the program, and those of a development checkout it was built in.
void addProgramProjects(const fs::path& programDir, Candidates& out) {
    addProjectFolders(programDir / "Projects", out);
    const fs::path checkout = programDir.parent_path().parent_path().parent_path();
    if (fs::is_regular_file(fs::status(checkout / "CMakeLists.txt")) &&
        fs::is_directory(fs::status(checkout / "hub"))) {
        addProjectFolders(checkout / "Projects", out);
    }
}

// Favourites first, then the most recent of opening and change.
bool listedBefore(const Project& a, const Project& b) {
    if (a.favorite != b.favorite) {
        return a.favorite;
    }
    return std::max(a.opened, a.modified) > std::max(b.opened, b.modified);
}

std::int64_t publishedRevision(const Project& project) { return project.role == "Published" ? project.revision : 0; }

// Whether the challenger supersedes the holder, an earlier copy of the same Cloud project.
bool supersedes(const Project& challenger, const Project& holder) {
    if (publishedRevision(challenger) != publishedRevision(holder)) {
        return publishedRevision(challenger) > publishedRevision(holder);
    }
    if (challenger.workingCopy != holder.workingCopy) {
        return holder.workingCopy;
    }
    return challenger.revision > holder.revision;
}

// Keeps one record of each Cloud project among its copies; losers that are working copies are
// dropped, and so are their history entries when a history is pruned. Plain folders stay.
void dropSupersededCopies(std::vector<Project>& projects, korvel::Json::Array* pruneHistory) {
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> holders;
    std::vector<bool> dropped(projects.size(), false);
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const Project& project = projects[i];
        if (!project.exists || project.cloudId.empty() ||
            !korvel::equalsIgnoringCase(project.file.filename().native(), kManifestName)) {
            continue;
        }
        const auto [holder, first] = holders.try_emplace({project.endpoint, project.cloudId, project.role}, i);
        if (first) {
            continue;
        }
        std::size_t loser = i;
        if (supersedes(project, projects[holder->second])) {
            loser = std::exchange(holder->second, i);
        }
        if (projects[loser].workingCopy) {
            dropped[loser] = true;
            if (pruneHistory != nullptr) {
                std::erase_if(*pruneHistory,
                              [&](const korvel::Json& entry) { return namesManifest(entry, projects[loser].file); });
            }
        }
    }
    std::vector<Project> kept;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        if (!dropped[i]) {
            kept.push_back(std::move(projects[i]));
        }
    }
    projects = std::move(kept);
}

}  // namespace

std::vector<Project> Hub::projects() const { return collectProjects(settings_, nullptr); }

std::vector<Project> Hub::collectProjects(const korvel::Json& settings, korvel::Json::Array* pruneHistory) const {
    Candidates candidates;
    for (const korvel::Json& entry : historyOf(settings)) {
        candidates.push_back(historyCandidate(entry));
    }
    if (pruneHistory == nullptr) {
        addEditorProjects(home_, candidates);
        if (!hubHomeOverridden()) {
            addProgramProjects(programDir_, candidates);
        }
    }

    // The first source that names a path wins, a hidden entry included. A failing member stops
    // the walk where it stands; it is raised after the candidates before it, as in one pass.
    std::vector<const Candidate*> distinct;
    std::exception_ptr stopped;
    std::unordered_set<std::string> seen;
    for (const Candidate& candidate : candidates) {
        try {
            if (!seen.insert(candidate.readable ? candidate.path.native() : candidate.storedText).second ||
                (candidate.entry != nullptr && candidate.entry->getBool("hidden", false))) {
                continue;
            }
        } catch (...) {
            stopped = std::current_exception();
            break;
        }
        distinct.push_back(&candidate);
    }

    std::vector<Project> read(distinct.size());
    const std::vector<std::exception_ptr> failures = runOnPool(distinct.size(), projectReaders_, [&](std::size_t i) {
        if (distinct[i]->readable) {
            read[i] = readProject(distinct[i]->path);
        }
    });
    std::vector<Project> projects;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const Candidate& candidate = *distinct[i];
        bool readable = candidate.readable;
        if (failures[i]) {
            try {
                std::rethrow_exception(failures[i]);
            } catch (const std::exception&) {
                readable = false;
            }
        }
        Project project;
        if (readable) {
            project = std::move(read[i]);
        } else if (candidate.entry == nullptr) {
            continue;
        } else {
            project.file = candidate.path;
            project.name = candidate.entry->getString("name", "");
            project.version = candidate.entry->getString("version", "");
        }
        if (candidate.entry != nullptr) {
            project.opened = candidate.entry->getInt("opened", 0);
            project.favorite = candidate.entry->getBool("favorite", false);
            project.preferProjectCover = candidate.entry->getBool("preferProjectCover", false);
        }
        projects.push_back(std::move(project));
    }
    if (stopped) {
        std::rethrow_exception(stopped);
    }
    std::stable_sort(projects.begin(), projects.end(), listedBefore);
    dropSupersededCopies(projects, pruneHistory);
    return projects;
}

}  // namespace hub

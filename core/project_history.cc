#include "core/project_history.h"

#include <ctime>
#include <string>
#include <utility>

#include "core/hub.h"
#include "core/text.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

// Removes the entries of the manifest, handing each one to `removed` in array order.
template <typename Removed>
void removeEntries(korvel::Json::Array& history, const fs::path& manifest, Removed removed) {
    std::erase_if(history, [&](const korvel::Json& entry) {
        if (!namesManifest(entry, manifest)) {
            return false;
        }
        removed(entry);
        return true;
    });
}

// Whether the entry stores a text that is no path and is listed under the given name: the list
// shows such a text escaped, and only that one text is shown so.
bool showsAs(const korvel::Json& entry, const fs::path& name) {
    const std::string stored = entry.getString("file", "");
    return !korvel::isPathText(stored) && korvel::escapedText(stored) == name.native();
}

}  // namespace

const korvel::Json::Array& historyOf(const korvel::Json& settings) {
    static const korvel::Json::Array kEmpty;
    return settings.contains("history") ? settings.at("history").asArray() : kEmpty;
}

bool namesManifest(const korvel::Json& entry, const fs::path& manifest) {
    return entry.getString("file", "") == manifest.native();
}

void recordHistory(korvel::Json& settings, Project& project, bool opening, std::optional<bool> favorite,
                   std::optional<bool> preferCover) {
    korvel::Json::Array history = historyOf(settings);
    removeEntries(history, project.file, [&](const korvel::Json& entry) {
        project.favorite = entry.getBool("favorite", false);
        project.preferProjectCover = entry.getBool("preferProjectCover", false);
        project.opened = entry.getInt("opened", 0);
    });
    if (opening) {
        project.opened = static_cast<std::int64_t>(std::time(nullptr));
    }
    project.favorite = favorite.value_or(project.favorite);
    project.preferProjectCover = preferCover.value_or(project.preferProjectCover);
    history.insert(history.begin(), korvel::Json{{"favorite", project.favorite},
                                                 {"file", korvel::toUtf8(project.file)},
                                                 {"name", project.name},
                                                 {"opened", project.opened},
                                                 {"preferProjectCover", project.preferProjectCover},
                                                 {"version", project.version}});
    settings.member("history") = std::move(history);
}

Project Hub::track(const fs::path& path, bool opening) {
    Project project = readProject(path);
    update([&](korvel::Json& settings) { recordHistory(settings, project, opening, std::nullopt, std::nullopt); });
    return project;
}

void Hub::favorite(const fs::path& path, bool favorite) {
    Project project = readProject(path);
    update([&](korvel::Json& settings) { recordHistory(settings, project, false, favorite, std::nullopt); });
}

void Hub::preferProjectCover(const fs::path& path, bool prefer) {
    Project project = readProject(path);
    update([&](korvel::Json& settings) { recordHistory(settings, project, false, std::nullopt, prefer); });
}

void Hub::forget(const fs::path& path) {
    const fs::path manifest = projectFile(path);
    const std::string file = korvel::toUtf8(manifest);
    update([&](korvel::Json& settings) {
        korvel::Json::Array history = historyOf(settings);
        removeEntries(history, manifest, [](const korvel::Json&) {});
        std::erase_if(history,
                      [&](const korvel::Json& entry) { return showsAs(entry, path) || showsAs(entry, manifest); });
        history.push_back(korvel::Json{{"file", file}, {"hidden", true}});
        settings.member("history") = std::move(history);
    });
}

}  // namespace hub

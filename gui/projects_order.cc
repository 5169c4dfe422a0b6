/*
 * Filters and sorts the projects for the Projects page, keeping the result and its lowered search
 * and sort keys in view.projectOrder between calls. shownProjects is the way in: it brings the
 * keys up to date, collects pointers to the entries that pass the filters, then sorts them. The
 * keys have to come first, since both the search filter and the name order read them in place of
 * the projects' own texts.
 */
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <system_error>

#include "core/text.h"
#include "gui/projects_page.h"

namespace hub {
namespace {

// A text that cannot be lowered (not UTF-8) is matched and sorted by its own bytes.
std::string lowered(const std::string& text) {
    try {
        return lowerKey(text);
    } catch (const std::runtime_error&) {
        return text;
    }
}

std::string folderText(const Project& project) {
    if (project.file.empty()) return {};
    try {
        return korvel::toUtf8(project.file.parent_path());
    } catch (const std::system_error&) {
        // A path that will not convert gives its own bytes, so one odd file name does not fail the
        // whole list.
        return project.file.parent_path().string();
    }
}

// Remakes the keys of the entries whose name, file or linked Cloud name changed.
void refreshKeys(const View& view) {
    ProjectOrder& order = view.projectOrder;
    // Slot i holds the keys of whichever project now stands at index i. After a removal or a
    // reorder the stored texts differ from the project's, so the comparisons below remake the
    // slot.
    order.keys.resize(view.projects.size());
    for (std::size_t i = 0; i < view.projects.size(); ++i) {
        const Project& project = view.projects[i];
        ProjectOrder::Keys& keys = order.keys[i];
        const CloudProject* record = linkedCloudProject(view.profile, project);
        const bool linked = record != nullptr;
        if (keys.name != project.name) {
            keys.name = project.name;
            keys.nameKey = lowered(project.name);
        }
        if (keys.file != project.file.native()) {
            keys.file = project.file.native();
            keys.pathKey = lowered(keys.file);
            keys.folder = folderText(project);
        }
        // record is null without a link, so its name is read only behind the linked test.
        if (keys.linked != linked || (linked && keys.cloudName != record->name)) {
            keys.linked = linked;
            keys.cloudName = linked ? record->name : std::string();
            keys.cloudKey = lowered(keys.cloudName);
        }
    }
    if (order.search != view.search) {
        order.search = view.search;
        order.searchKey = lowered(view.search);
    }
}

bool hidden(const View& view, const Project& project, const ProjectOrder::Keys& keys) {
    if (view.favoritesOnly && !project.favorite) return true;
    if (view.location == 1 && project.file.empty()) return true;
    if (view.location == 2 && project.cloudId.empty()) return true;
    // A link the signed-in account cannot follow is not shown beside the account's projects.
    if (view.location != 1 && project.exists && !project.cloudId.empty() && !view.profile.server.empty() &&
        view.profile.server == project.endpoint && !keys.linked) {
        return true;
    }
    const std::string& key = view.projectOrder.searchKey;
    if (key.empty()) return false;
    // The entry is hidden only when the name, the path and, for a linked project, the Cloud name
    // all lack the search text.
    return keys.nameKey.find(key) == std::string::npos && keys.pathKey.find(key) == std::string::npos &&
           (!keys.linked || keys.cloudKey.find(key) == std::string::npos);
}

// A stable sort into the kept scratch buffer: runs of 32 by insertion, then merges.
template <typename Less>
void stableOrder(std::vector<const Project*>& items, std::vector<const Project*>& scratch, Less less) {
    constexpr std::size_t run = 32;
    const std::size_t count = items.size();
    for (std::size_t begin = 0; begin < count; begin += run) {
        const std::size_t end = std::min(begin + run, count);
        for (std::size_t i = begin + 1; i < end; ++i) {
            const Project* item = items[i];
            std::size_t j = i;
            // An item moves only past strictly greater ones, so equal entries keep their list
            // order.
            for (; j > begin && less(item, items[j - 1]); --j) items[j] = items[j - 1];
            items[j] = item;
        }
    }
    if (count <= run) return;
    scratch.resize(count);
    std::vector<const Project*>* from = &items;
    std::vector<const Project*>* to = &scratch;
    for (std::size_t width = run; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            // Both bounds are cut at count: 70 items at width 32 end with low 64, middle 70 and
            // high 70, so the short last run is merged with an empty one, which copies it across.
            const std::size_t middle = std::min(low + width, count), high = std::min(low + 2 * width, count);
            std::merge(from->begin() + static_cast<std::ptrdiff_t>(low),
                       from->begin() + static_cast<std::ptrdiff_t>(middle),
                       from->begin() + static_cast<std::ptrdiff_t>(middle),
                       from->begin() + static_cast<std::ptrdiff_t>(high),
                       to->begin() + static_cast<std::ptrdiff_t>(low), less);
        }
        std::swap(from, to);
    }
    // Each pass swaps the roles of the buffers. 50 items take one pass and end in scratch, so the
    // vectors are swapped; 100 take two and are back in items.
    if (from != &items) items.swap(scratch);
}

}  // namespace

const ProjectOrder::Keys& projectKeys(const View& view, const Project& project) {
    // The index comes from the address, so project must be an element of view.projects and not a
    // copy, and shownProjects must have sized the keys for the present list.
    return view.projectOrder.keys[static_cast<std::size_t>(&project - view.projects.data())];
}

const std::vector<const Project*>& shownProjects(const View& view) {
    refreshKeys(view);
    ProjectOrder& order = view.projectOrder;
    // The same vector is refilled on each call, so a reference returned earlier shows the new
    // result.
    order.shown.clear();
    for (std::size_t i = 0; i < view.projects.size(); ++i) {
        if (!hidden(view, view.projects[i], order.keys[i])) order.shown.push_back(&view.projects[i]);
    }
    const bool byName = view.sortByName;
    stableOrder(order.shown, order.scratch, [&view, byName](const Project* a, const Project* b) {
        if (a->favorite != b->favorite) return a->favorite;
        // Names decide when both times are 0. An entry with a time comes before one without, and
        // equal nonzero times keep the list order.
        if (byName || (a->modified == 0 && b->modified == 0)) {
            return projectKeys(view, *a).nameKey < projectKeys(view, *b).nameKey;
        }
        return a->modified > b->modified;
    });
    return order.shown;
}

std::vector<const Project*> View::visibleProjects() const { return shownProjects(*this); }

}  // namespace hub

/*
 * Moves the results of finished background tasks into the View. Each poll leaves a task alone
 * until it is ready, then takes the result and marks the view dirty. Covers pass through a stamp
 * check, so a late image cannot replace a newer one.
 */
#include <exception>
#include <future>
#include <utility>

#include "gui/futures.h"
#include "gui/view.h"

namespace hub {
namespace {

// Stores a finished cover only into the entry it was started for, and only while no newer load
// replaced it; the new key makes the sprite upload again.
void takeCover(Cover& cover, std::int64_t stamp, korvel::Image image, std::int64_t& coverStamp) {
    // A load with stamp 7 is dropped once the entry's key is 9. If the key is still 7 and
    // coverStamp is 12, the key becomes 12 and the counter 13.
    if (cover.key != stamp || image.rgba.empty()) return;
    cover.image = std::move(image);
    cover.key = coverStamp++;
}

}  // namespace

void View::pollProjectResult() {
    if (!ready(projectCoverLoad.image)) return;
    korvel::Image image = projectCoverLoad.image.get();
    // The render has returned, so its thread is ending.
    coverRender.join();
    for (auto& [path, cover] : localCovers) {
        // Normalising makes a/./b equal a/b by text alone, without asking the disk.
        if (path.lexically_normal() == projectCoverLoad.project.lexically_normal()) {
            takeCover(cover, projectCoverLoad.stamp, std::move(image), coverStamp);
            break;
        }
    }
    dirty = true;
}

void View::pollCloudCovers() {
    for (CloudCoverLoad& load : cloudCoverLoads) {
        if (!ready(load.image)) continue;
        korvel::Image image = load.image.get();
        // The entry may be gone by now, and then the image is dropped.
        const auto found = profile.covers.find(load.sha256);
        if (found != profile.covers.end()) takeCover(found->second, load.stamp, std::move(image), coverStamp);
        dirty = true;
    }
}

void View::pollIntResult() {
    if (!ready(codexTask)) return;
    try {
        codexState = static_cast<std::int32_t>(codexTask.get());
    } catch (const std::exception& error) {
        codexState = 0;
        setStatus(error.what(), true);
    }
    dirty = true;
}

void View::pollStatusResult() {
    if (!ready(vscodeTask)) return;
    try {
        const VscodeState result = vscodeTask.get();
        vscodeState = result.state;
        vscodeVersion = result.version;
    } catch (const std::exception& error) {
        vscodeState = 1;
        // Cleared so that an earlier version is not left beside the failure state.
        vscodeVersion.clear();
        setStatus(error.what(), true);
    }
    dirty = true;
}

void View::pollWork() {
    if (!ready(workTask)) return;
    busyLabel.clear();
    dirty = true;
    const std::function<void()> continuation = workTask.get();
    // Reloading first lets the continuation work on fresh data.
    reload();
    if (continuation) continuation();
}

}  // namespace hub

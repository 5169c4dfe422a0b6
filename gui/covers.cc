/*
 * Draws a project's cover and offers the menu for changing it. View::cover prefers a local cover
 * file, then the Cloud cover of the same revision, then a picture rendered from the project, and
 * draws a hatched placeholder until one of them has an image. It starts loads and renders in the
 * background without waiting for their results, so it is meant to be called again on later frames.
 * A cover's key ties these steps together: zero means nothing was started or loaded yet, and the
 * same number names the image for drawing.
 */
#include <algorithm>
#include <future>
#include <system_error>
#include <utility>

#include "gui/covers_files.h"
#include "gui/futures.h"
#include "gui/view.h"
#include "render/ryx/clip_scope.h"
#include "render/ryx/colour.h"

namespace hub {
namespace {

namespace fs = std::filesystem;

}  // namespace

void View::cover(const Project& project, ryx::Box box) {
    const bool localOk = project.exists && !isCloudProjectUnavailable(profile, project);
    const CloudProject* record = currentCloudProject(profile, project);
    Cover* entry = nullptr;
    if (localOk) {
        entry = &localCovers[project.file];
        // Looking for files touches the disk, so it is done only when a check was asked for and
        // not on each call.
        if (entry->needsCheck) findProjectCover(*entry, project, coverStamp);
    }
    const bool hasLocal = entry != nullptr && !entry->candidates.empty();
    // The Cloud cover must belong to the revision at hand: a copy at r3 does not show the cover of
    // a record at r5.
    const bool hasCloud = record != nullptr && record->revision == project.revision && !record->coverSha256.empty();
    const Cover* shown = entry;
    bool render = localOk && !hasLocal && !hasCloud;
    if (!hasLocal && hasCloud) {
        const bool withFile = !project.file.empty();
        if (withFile && !localOk) {
            shown = nullptr;
        } else if (withFile && refreshFailed) {
            // After a failed refresh a local project is rendered here instead of having its cover
            // fetched.
            render = true;
        } else {
            // Filed by content hash, so projects with the same cover share one entry and one
            // download.
            Cover& cloud = profile.covers[record->coverSha256];
            if (cloud.key == 0 && !refreshFailed) {
                for (CloudCoverLoad& load : cloudCoverLoads) {
                    // Takes the first load that is not running. If all are busy the key stays 0
                    // and a later call tries again.
                    if (running(load.image)) continue;
                    try {
                        load.image = std::async(std::launch::async, fetchCloudCover, server, project.cloudId,
                                                record->coverSha256, record->coverSize);
                    } catch (const std::system_error&) {
                        break;  // no thread now: tried again on a later frame
                    }
                    load.sha256 = record->coverSha256;
                    // The load and the entry get the same number, and a nonzero key keeps the next
                    // call from fetching again.
                    load.stamp = cloud.key = coverStamp++;
                    break;
                }
            }
            if (!cloud.image.rgba.empty()) shown = &cloud;
        }
    }
    // One render runs at a time, and a project with a cloud id waits for a pending account task.
    // render is set only where localOk holds, so entry is not null below.
    if (render && !running(projectCoverLoad.image) && !(!project.cloudId.empty() && accountTask.valid())) {
        const bool withCloud = record != nullptr && record->revision == project.revision && canEditCloudDraft(project);
        // Rendered once for each state of the project, and a second time if the first was made
        // without Cloud access that is now there.
        if (entry->key == 0 || (withCloud && !entry->withCloud)) {
            try {
                // The task gets copies of the project, installs and version, so its thread does
                // not read them from the View while that changes.
                projectCoverLoad.image =
                    coverRender.start([project, installs = installs, version = entry->version,
                                       withCloud](const std::atomic<bool>& stop) {
                        return renderProjectCover(project, installs, version, withCloud, EditorLimits{&stop});
                    });
                entry->withCloud = withCloud;
                projectCoverLoad.project = project.file;
                // Set only after start() has returned. If it throws, the key is unchanged and the
                // render is still due.
                projectCoverLoad.stamp = entry->key = coverStamp++;
            } catch (const std::system_error&) {
                // No thread now: the placeholder stays and the render is asked for again.
            }
        }
    }

    if (shown != nullptr && !shown->image.rgba.empty() &&
        ui->putImage(static_cast<std::uint64_t>(shown->key), shown->image)) {
        const ryx::Box pixels = scaled(box);
        const korvel::UiSprite sprite{static_cast<std::uint64_t>(shown->key), pixels.x, pixels.y, pixels.width,
                                      pixels.height, 0xFFFFFFFF, 0};
        ui->drawSprites({&sprite, 1});
        return;
    }
    fillPanel(box, raised);
    const ryx::Box pixels = scaled(box);
    const ryx::ClipScope clipScope(ui->calyvane(), pixels);
    // A sixth of the height, kept between 8 and 28 at scale 1: a height of 120 gives 20, 30 gives
    // 8 and 600 gives 28.
    const float spacing = std::clamp(pixels.height / 6, 8 * scale, 28 * scale);
    const std::uint32_t hatch = ryx::mix(raised, canvas.theme().line, 0.24f);
    const float lineWidth = canvas.scale() * 0.8f * canvas.theme().stroke;
    const float rise = pixels.width / 4;
    const float middle = pixels.y + pixels.height / 2;
    // Goes beyond the panel on purpose, and the clip cuts off the rest. A panel 200 wide and 100
    // high needs offsets up to 100 to fill its corners, and the loop runs to 300.
    const float reach = pixels.height + pixels.width;
    for (float offset = -reach; offset <= reach; offset += spacing) {
        const float m = middle + offset;
        canvas.painter().line({pixels.x, m + rise}, {pixels.x + pixels.width, m - rise}, hatch, lineWidth);
        canvas.painter().line({pixels.x, m - rise}, {pixels.x + pixels.width, m + rise}, hatch, lineWidth);
    }
    iconShape(project.file.empty() ? Icon::Cloud : Icon::Package, box.x + box.width / 2, box.y + box.height / 2,
              std::min(box.height * 0.42f, 50.0f), muted, false);
}

void View::coverMenu(ryx::Box anchor, const Project& project) {
    const fs::path folder = project.file.parent_path();
    const fs::path localCover = folder / ".korvel" / "Cover.png";
    const bool localExists = ordinaryFileTime(localCover).has_value();
    std::vector<Item> items;
    if (canEditCloudDraft(project)) {
        items.push_back(Item{"Choose project cover\xE2\x80\xA6", [this, project] { chooseCover(*this, project, false); },
                             Icon::File, {}, false});
        if (localExists) {
            items.push_back(Item{"Use local as project cover",
                                 [this, project, localCover] { setCover(project, localCover, false); }, Icon::Copy, {},
                                 false});
        }
    }
    items.push_back(Item{"Choose local cover\xE2\x80\xA6", [this, project] { chooseCover(*this, project, true); },
                         Icon::Person, {}, false});
    // The switch is offered only when a local and a project cover both exist, since otherwise the
    // order of trying them changes nothing.
    if (localExists && (ordinaryFileTime(folder / "Cover.png") || ordinaryFileTime(folder / "Assets" / "Cover.png"))) {
        items.push_back(Item{project.preferProjectCover ? "Show local cover" : "Show project cover",
                             [this, project] {
                                 // Writes the opposite of the preference captured when the menu
                                 // was opened; the reload then picks it up.
                                 hub->preferProjectCover(project.file, !project.preferProjectCover);
                                 reload();
                             },
                             Icon::Refresh, {}, false});
    }
    openMenu(anchor, std::move(items), 2);
}

}  // namespace hub

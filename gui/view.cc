/*
 * Sets up the window's state and keeps it in step with the storage folder. The constructor derives
 * the palette and then calls reload, which settles the server and home folder first, since the
 * project, cover and runtime lists are read through them. setPage and setStatus change what is
 * shown and, like reload, set dirty.
 */
#include "gui/view.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <limits>
#include <set>
#include <stdexcept>

#include "cloud/endpoint.h"
#include "core/hub_home.h"
#include "platform/files.h"
#include "render/ryx/colour.h"
#include "render/ui/ui_font.h"

namespace hub {
namespace {

constexpr double kNoticeSeconds = 3.5;
constexpr double kErrorSeconds = 9.0;

// A variable that is set but empty counts as no token.
bool tokenFromEnvironment() {
    const char* token = std::getenv("KORVEL_CLOUD_TOKEN");
    return token != nullptr && *token != '\0';
}

}  // namespace

std::int64_t lastWriteTime(const std::filesystem::path& path) {
    std::error_code error;
    const std::optional<korvel::platform::EntryStatus> status =
        korvel::platform::entryStatusAt(korvel::platform::Handle(), path, true, error);
    if (!status || status->kind == korvel::platform::EntryKind::Missing) {
        return std::numeric_limits<std::int64_t>::min();
    }
    // One second and 5 nanoseconds give 1000000005, so writes within the same second still differ.
    return status->writeSeconds * 1'000'000'000 + status->writeNanoseconds;
}

// The class declares canvas before canvasRef and colors, so it already exists when they take
// addresses from it.
View::View(Hub& hub, korvel::Window& window, korvel::UiContext& ui, const korvel::Theme& theme)
    : hub(&hub),
      window(&window),
      ui(&ui),
      canvas(ui.calyvane(), korvel::uiFontKey, theme, 1.0f),
      canvasRef(&canvas),
      colors(&canvas.theme().paper) {
    const korvel::Theme& own = canvas.theme();
    paper = own.paper;
    // Order matters in this block: faint needs muted and edge, and highlight needs surface.
    surface = ryx::mix(paper, own.grid, 0.24f);
    raised = ryx::mix(paper, own.grid, 0.58f);
    edge = ryx::mix(paper, own.line, 0.68f);
    rule = ryx::mix(paper, own.line, 0.4f);
    foreground = own.ryx;
    muted = own.muted;
    faint = ryx::mix(muted, edge, 0.18f);
    accent = own.accent;
    highlight = ryx::mix(surface, own.line, 0.39f);
    hover = ryx::mix(paper, own.grid, 0.5f);
    signal = own.signal;
    const ProjectView shown = hub.projectView();
    grid = shown.grid;
    sortByName = shown.sortByName;
    envToken = tokenFromEnvironment();
    reload();
}

View::~View() {
    // This body runs before any member is destroyed, so the flags are up while the task futures
    // still exist.
    releasesStale.exchange(true);
    updateCheckStale.exchange(true);
    updateStale.exchange(true);
}

void View::reload() {
    std::string current;
    try {
        current = korvel::cloud::serverUrl();
        serverError.clear();
    } catch (const std::runtime_error& error) {
        serverError = error.what();
    }
    // When serverUrl throws, current stays empty, so a server known until now is dropped together
    // with its profile.
    if (current != server) {
        server = current;
        clearProfile();
    }
    const std::filesystem::path home = hubHome();
    if (home.lexically_normal() != hub->home().lexically_normal()) {
        *hub = Hub(hub->programDir(), home);
        const ProjectView shown = hub->projectView();
        grid = shown.grid;
        sortByName = shown.sortByName;
        localCovers.clear();
        ui->resetAtlas();
        search.clear();
        favoritesOnly = false;
        location = 0;
        // Both offsets are zeroed before setPage, which saves scroll for the page and reads it
        // back; otherwise the old position would return.
        pageScroll = {};
        scroll = 0;
        setPage(page);
    }
    // The times are taken before the contents are read, so a write during the reload leaves a
    // stored time that is too old rather than too new.
    hubJsonTime = lastWriteTime(hub->home() / "hub.json");
    versionsTime = lastWriteTime(hub->versionsDirectory());
    hub->reload();
    if (catalogOpen && hub->feed().empty()) setPage(1);
    projects = hub->projects();
    relinkProjects(profile, projects);
    std::set<std::filesystem::path> projectFiles;
    for (const Project& project : projects) {
        if (!project.file.empty()) projectFiles.insert(project.file.lexically_normal());
    }
    // Covers of projects still listed are kept but marked for another check; the rest go, with
    // erase supplying the next valid iterator.
    for (auto entry = localCovers.begin(); entry != localCovers.end();) {
        if (projectFiles.contains(entry->first.lexically_normal())) {
            entry->second.needsCheck = true;
            ++entry;
        } else {
            entry = localCovers.erase(entry);
        }
    }
    installs = hub->runtimes();
    // Stays empty when no runtime is marked as default.
    defaultVersion.clear();
    for (const Runtime& install : installs) {
        if (install.isDefault) {
            defaultVersion = install.version;
            break;
        }
    }
    startDownloads();
    dirty = true;
}

void View::setPage(std::int32_t next) {
    afterRefresh = nullptr;
    // With the catalog open, scroll is not stored, so the page's own saved offset survives.
    if (!catalogOpen) pageScroll[static_cast<std::size_t>(page)] = scroll;
    catalogOpen = false;
    page = next;
    if (page == 2 && !integrationsChecked) checkIntegrations(false);
    // A message meant to outlast a page change must be set after setPage.
    status.clear();
    menu.clear();
    dialog.reset();
    searchFocused = false;
    scroll = pageScroll[static_cast<std::size_t>(page)];
    dirty = true;
}

void View::setStatus(const std::string& text, bool error) {
    statusError = error;
    status = text;
    statusExpiry = glfwGetTime() + (error ? kErrorSeconds : kNoticeSeconds);
    dirty = true;
}

// scale starts at 0 and is a divisor here, so it has to be set before the first outline.
void View::outlineBox(ryx::Box box, std::uint32_t colour, float radius) {
    const ryx::Box pixels{box.x * scale, box.y * scale, box.width * scale, box.height * scale};
    const float width = canvas.theme().stroke * canvas.scale() / scale;
    canvas.painter().strokeRoundedBox(pixels, colour, width, radius * canvas.scale());
}

}  // namespace hub

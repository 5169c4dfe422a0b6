// hub::View: the whole state of KorvelHub's one window, repainted from it every frame. Members
// are grouped by the file that gives them their behaviour.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hub.h"
#include "core/missing_version.h"
#include "core/project.h"
#include "core/release.h"
#include "core/runtime.h"
#include "gui/cover_render.h"
#include "gui/records.h"
#include "render/drevo/canvas.h"
#include "render/ryx/box.h"
#include "render/ui/theme.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"
#include "runtimes/codex_entry.h"

namespace hub {

// The VS Code check's answer: its state and the text shown beside it.
struct VscodeState {
    std::int32_t state = 1;
    std::string version;
};

// The engine a link opening or Cloud download is to use; empty: the project's own.
struct CheckoutEngine {
    std::string version;
    std::optional<ExpectedDraft> expected;
};

// A Cloud cover download in flight.
struct CloudCoverLoad {
    std::string sha256;
    std::int64_t stamp = 0;
    std::future<korvel::Image> image;
};

// A project cover render in flight.
struct ProjectCoverLoad {
    std::filesystem::path project;
    std::int64_t stamp = 0;
    std::future<korvel::Image> image;
};

// The Projects page's lowered search and sort keys and its shown order, kept between frames so
// that a frame neither lowers a text again nor allocates: an entry's keys are remade only when
// its texts changed since they were made.
struct ProjectOrder {
    struct Keys {
        std::string name, file, cloudName;  // what the keys were made from
        std::string nameKey, pathKey, cloudKey;
        std::string folder;  // UTF-8 of the folder holding the project file
        bool linked = false;
    };
    std::vector<Keys> keys;  // by index into the project list
    std::string search, searchKey;
    std::vector<const Project*> shown, scratch;
};

// The Installs page's composed row texts, kept between frames so that a frame builds no string:
// a row's texts are remade only when its installation's folder or channel changed.
struct InstallTexts {
    struct Row {
        std::string bin, channel;  // what the texts were made from
        std::string location, channelLabel;
    };
    std::vector<Row> rows;  // by index into the installations
};

// How a button is filled, outlined and inked.
enum class ButtonStyle : std::int32_t { Normal = 0, Primary = 1, Quiet = 2, Selected = 3, Dropdown = 4 };

class View {
public:
    // Construction, reload, pages and status (view.cc)

    View(Hub& hub, korvel::Window& window, korvel::UiContext& ui, const korvel::Theme& theme);
    // Sets the stale flags of the background tasks, then waits for each of them.
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Rereads everything that comes from files; Hub failures propagate.
    void reload();
    void setPage(std::int32_t page);
    void setStatus(const std::string& text, bool error);
    // The box's rounded outline; box and radius in UI units.
    void outlineBox(ryx::Box box, std::uint32_t colour, float radius);

    // Cloud projects and local copies (cloud_links.cc)

    // The project is a Draft working copy older than its Cloud project's latest revision.
    bool newerDraftRevision(const Project& project) const;

    // The frame (frame.cc)

    // Takes finished background results and handles the frame's input; a failure becomes a
    // status error and ends the update.
    void update();

    // Frame layout and status strip (layout.cc); sidebar and account menu (layout_brand.cc)

    // Lays out and paints one frame, given in framebuffer pixels, at the UI scale.
    void draw(int width, int height, float scale);
    // Paints the sidebar (title, page navigation, Cloud account block) and queues its presses.
    void brand();
    // Opens the account's menu with its right edge at the anchor's right edge.
    void accountMenu(ryx::Box anchor);

    // Finished background results (polls.cc)

    // Takes the project cover render and the Cloud cover downloads that finished.
    void pollProjectResult();
    void pollCloudCovers();
    // Takes the Codex entry's state; a failed check reads as unknown and shows its message.
    void pollIntResult();
    // Takes the VS Code state and version; a failed check reads as absent and shows its message.
    void pollStatusResult();
    // Takes the finished job: reloads, then runs its continuation; the job's failure propagates.
    void pollWork();

    // Storage-folder watch (file_watch.cc)

    // Reloads when another program changed the storage folder, at most once a second and at
    // once when the window gains the focus.
    void checkStorage();

    // Keys, wheel and dropped files (keys.cc)

    void handleKeys();
    void pageKeys();

    // Background work (work.cc)

    // Starts the job on its own thread with a copy of the Hub; throws "Operation in progress"
    // while another one runs. The job's continuation runs on the UI thread after a reload.
    void work(const std::string& label, std::function<std::function<void()>(Hub&)> job);
    // Runs the action a widget queued during the frame; its failure becomes a status error.
    void runPending();

    // Menus and dialog (overlays.cc, overlays_menu.cc, overlays_dialog.cc, overlays_keys.cc)

    // Opens the popup menu under the anchor (UI units): placement 0 aligns its left edges,
    // any other value its right edges. Clears the search focus.
    void openMenu(ryx::Box anchor, std::vector<Item> items, std::int32_t placement);
    // Paints the open menu and submenu or, with no menu, the dialog, and turns their presses
    // into the pending action; called once a frame after the page and the status strip.
    void overlays();
    // Applies the frame's keys to the open dialog or menu; false when neither is open.
    bool overlayKeys();

    // Projects page (projects.cc)

    // The listed projects after the search and filters, in their shown order.
    std::vector<const Project*> visibleProjects() const;
    // Paints the page between left and right (UI units).
    void paintProjects(float left, float right);

    // The box with all four components multiplied by the UI scale.
    ryx::Box scaled(ryx::Box box) const;

    // The keys and order visibleProjects works with (projects_order.cc).
    mutable ProjectOrder projectOrder;

    // Project and version menus (project_menu.cc)

    void projectMenu(ryx::Box anchor, Project project);
    void versionMenu(ryx::Box anchor, const Project& project);
    bool canEditCloudDraft(const Project& project) const;
    bool cloudRecordBehind(const Project& project) const;
    // Pins the project to the version, or unpins it for an empty version.
    void setProjectEngine(const Project& project, std::string version);

    // Installs page (installs.cc)

    // Paints the page, or the release catalog while catalogOpen is set, between left and right.
    void paintInstalls(float left, float right);

    // The row texts paintInstalls shows (installs.cc).
    InstallTexts installTexts;

    // Release catalog view and engine offer card (catalog.cc)

    void paintCatalog(float left, float right);
    void paintEngineOffer(float left, float right);

    // Opening projects (opening.cc)

    void openProject(Project project, bool offline, bool closeAfter);
    void openLink(std::string link, bool closeAfter, CheckoutEngine engine);
    void connectLocal(Project cloudEntry);
    void launchEditor(const Project& project, bool offline, bool closeAfter, std::string version);
    void local(bool add);

    // New projects (new_project.cc)

    void newProject(std::optional<Project> source);

    // Release lists and update checks (releases.cc)

    void startDownloads();
    void requestReleases();
    void pollReleases();
    void browseReleases(bool force);

    // Engine requirement offers and the install job (offers.cc, install_job.cc)

    // The newest release of the channel in force, or none.
    const Release* channelRelease() const;
    void offerCheckoutEngine(const MissingVersion& missing, const std::string& server,
                             std::function<void(CheckoutEngine)> then);
    void offerCloudInstall(const std::string& version, const std::string& server, const std::string& verb,
                           std::function<void()> then);
    void offerEngineInstall(const std::string& version, const std::string& verb, std::function<void()> then);
    void install(std::string version, bool repair, std::function<void()> then);

    // The update channel (channel.cc)

    // Paints the update-channel dropdown in the box and opens its menu.
    void channelPicker(ryx::Box box);

    // Self-update (self_update.cc)

    void updateHub();

    // The Cloud account (account.cc)

    void checkAccount();
    void clearProfile();
    void refreshCloud(bool prompt);
    void pollAccount();
    void signOut();

    // Cloud project actions (cloud_actions.cc)

    // Appends the project's Cloud rows to the project menu being built.
    void cloudItems(std::vector<Item>& items, ryx::Box anchor, Project project);
    void connectMenu(ryx::Box anchor, Project local);
    void confirmConnect(Project local, std::string cloudId);
    bool hasLinkedProject(std::string cloudId) const;
    void createCloud();
    void chooseRevision(ryx::Box anchor, Project project, std::int64_t latest);
    void openEarlierRevision(const Project& project, std::int64_t revision);

    // Project covers (covers.cc)

    // Paints the tile's cover, starting loads as needed.
    void cover(const Project& project, ryx::Box box);
    void coverMenu(ryx::Box anchor, const Project& project);
    // Installs the PNG as the project's local or project cover once it is checked, asking first
    // before another picture is replaced; its checks throw.
    void setCover(const Project& project, const std::filesystem::path& png, bool local);

    // Settings (settings.cc)

    // Kind 0 checks both integrations, 1 the Codex entry only, 2 VS Code only.
    void checkIntegrations(std::int32_t kind);
    // Paints the page between left and right (UI units).
    void paintSettings(float left, float right);
    // An empty URL returns to the default server.
    void setCloudServer(std::string url);
    void switchStorage(bool useDefault);

    // Buttons and hit regions (widgets_buttons.cc); boxes in UI units

    // The pointer's dealings with an invisible region; asks for the tooltip while hovered.
    drevo::Hit hitRegion(ryx::Box box, std::string_view tooltip);
    // True on the frame the primary button goes down over it.
    bool button(ryx::Box box, Icon icon, std::string_view label, ButtonStyle style, std::string_view tooltip);

    // Text, path text, paragraphs and text editing (widgets_text.cc)

    // One line, shortened with a trailing ellipsis to the box width.
    void text(ryx::Box box, std::string_view value, float size, std::uint32_t colour, int styleByte, int align,
              float tracking);
    // A path in muted text, shortened in the middle at folder separators.
    void fitText(ryx::Box box, std::string_view path, float size);
    // The centred muted line under a page title.
    void paragraph(float x0, float x1, std::string_view value);
    // Applies this frame's keys to a text value whose caret is always at its end.
    void editText(std::string& value, bool& selectAll);

    // Panels, Settings rows and section headers (widgets_panels.cc)

    void fillPanel(ryx::Box box, std::uint32_t colour);
    void fillRounded(ryx::Box box, std::uint32_t colour, float radius);
    // One 60-unit row from y, keeping reserve units free on the right for the caller's controls.
    void paintSettingRow(float x0, float x1, float y, Icon icon, std::string_view title, std::string_view detail,
                         float reserve);
    void paintSectionHeader(float x0, float x1, float y, std::string_view title);

    // The page scrollbar (widgets_scroll.cc)

    // Clips to the page below top, clamps and drags the page scroll; returns the content's origin y.
    float paintScrollbar(float top, float contentHeight, float right);

    // Tooltips (tooltip.cc)

    // Paints the frame's tooltip once it has been asked for long enough; called last in the frame.
    void paintTooltip();

    // Icons (icons.cc)

    // Paints the icon of the given size (UI units) centred on (centreX, centreY) in one colour;
    // filled chooses the solid form of the Star.
    void iconShape(Icon icon, float centreX, float centreY, float size, std::uint32_t colour, bool filled);

    Hub* hub;
    korvel::Window* window;
    korvel::UiContext* ui;
    drevo::Canvas canvas;
    drevo::Canvas* canvasRef;
    const std::uint32_t* colors;  // paper, text, muted, line, grid, accent, signal, on_accent
    std::uint32_t paper, surface, raised, edge, rule, foreground, muted, faint, accent, highlight, hover, signal;

    std::int32_t page = 0;
    std::vector<Project> projects;
    std::vector<Runtime> installs;
    std::string server;
    std::string serverError;

    Profile profile;
    std::future<Profile> accountTask;
    std::function<void()> afterRefresh;
    bool envToken = false;
    bool tokenKnown = false;
    bool refreshFailed = false;
    bool webPageOpened = false;
    bool refreshAgain = false;
    std::int32_t location = 0;  // 0 All, 1 Local, 2 Cloud

    std::vector<Release> releases;
    std::atomic<bool> releasesStale{false};
    std::future<std::vector<Release>> releasesTask;
    std::atomic<bool> updateCheckStale{false};
    std::future<std::optional<Release>> updateCheckTask;
    std::optional<Release> newerHub;
    std::atomic<bool> downloaded{false};
    std::atomic<bool> updateStale{false};
    std::future<std::filesystem::path> updateTask;
    std::filesystem::path checkedHome;
    std::string releasesFeed;
    std::string releasesFeedKind;  // of releasesFeed, so that a frame need not ask the Hub
    std::string releasesChannel;
    std::string releasesError;
    std::string updateError;
    std::function<void()> afterReleases;
    bool backgroundChecks = false;
    bool canSelfUpdate = false;
    bool releasesRequested = false;
    std::string defaultVersion;

    std::map<std::filesystem::path, Cover> localCovers;
    std::array<CloudCoverLoad, 2> cloudCoverLoads;
    ProjectCoverLoad projectCoverLoad;
    std::int64_t coverStamp = 1;
    CoverRender coverRender;  // the thread of projectCoverLoad, joined before the View goes

    std::string search;
    std::string status;
    std::string busyLabel;
    std::string tooltip;
    std::string shownTooltip;
    double statusExpiry = 0;
    double tooltipSince = 0;
    double busySince = 0;
    double nextFileCheck = 0;
    std::int64_t hubJsonTime = 0;
    std::int64_t versionsTime = 0;
    bool focused = false;
    bool grid = true;
    bool sortByName = false;
    bool favoritesOnly = false;
    bool searchFocused = false;
    bool searchSelectAll = false;
    bool hovered = false;
    bool dirty = true;
    bool quit = false;
    bool inputBlocked = false;
    bool statusError = false;
    bool catalogOpen = false;
    float width = 0, height = 0;  // UI units
    float scroll = 0;
    float maxScroll = 0;
    float scrollGrab = 0;
    float scale = 0;
    std::array<float, 3> pageScroll{};
    std::int32_t hitId = 0;
    std::int32_t menuSelection = 0, menuFirst = 0, submenu = -1, submenuFirst = 0, menuHover = -1;
    double menuHoverSince = 0;
    ryx::Box menuAnchor{}, menuBox{}, clip{};
    std::int32_t menuPlacement = 2;
    std::vector<Item> menu;
    std::optional<Dialog> dialog;
    std::future<std::function<void()>> workTask;
    bool integrationsChecked = false;
    std::future<CodexStatus> codexTask;
    std::int32_t codexState = 0;
    std::future<VscodeState> vscodeTask;
    std::int32_t vscodeState = 1;
    std::string vscodeVersion;
    std::function<void()> pending;
    float pointerX = 0, pointerY = 0;
};

// The account's Cloud project that a local project belongs to, if any (cloud_links.cc).
const CloudProject* linkedCloudProject(const Profile& profile, const Project& project);
// As linkedCloudProject, but none when the Cloud revision is older than the local one.
const CloudProject* currentCloudProject(const Profile& profile, const Project& project);
// The account may edit the Cloud project: it owns it or is one of its editors.
bool canEditCloud(const CloudProject& cloud);
// A project on disk, linked to this profile's server, that the account cannot see as it is.
bool isCloudProjectUnavailable(const Profile& profile, const Project& project);
// Replaces the Cloud-only entries by one per Cloud project no local copy links to.
void relinkProjects(const Profile& profile, std::vector<Project>& projects);

// Nanoseconds since 1970 of the entry's last write, links followed; the smallest value when it
// cannot be read (view.cc).
std::int64_t lastWriteTime(const std::filesystem::path& path);

// Whether the Cloud marker of a linked project on this server changed since the project was
// read (projects.cc).
bool cloudMarkerChanged(const std::string& server, const Project& project);

// The text lower-cased the same way whatever the user's locale, for search and sort keys.
std::string lowerKey(const std::string& text);

// The longest prefix of the text, in bytes and whole characters, that fits the width in pixels
// together with the suffix (widgets_text.cc).
std::size_t fitPrefix(drevo::Canvas& canvas, std::string_view text, const drevo::TextStyle& style, float maxWidth,
                      std::string_view suffix);

// What one frame's keys do to a text field (widgets_text.cc).
struct TextEdit {
    bool erase = false;  // Backspace or Delete
    bool clear = false;  // Delete: everything goes, selected or not
    std::string input;   // typed, or pasted and trimmed
};

// Applies the edit; input holding TAB, CR or LF, or that would pass 4096 bytes, is dropped
// whole. True when the text changed.
bool applyTextEdit(std::string& text, bool& selectAll, const TextEdit& edit);

// The text without its leading and trailing spaces, tabs, CR and LF (widgets_text.cc).
std::string trimWhitespace(std::string text);

// Up to two upper-case initials of a name's words; "Invalid UTF-8 path" for a name that is not
// UTF-8 (widgets_labels.cc).
std::string initials(std::string name);
// "Stable" and "Preview" for the two catalog channels, any other text unchanged (widgets_labels.cc).
std::string channelLabel(std::string channel);

// Whether this installation can update itself (self_update.cc).
bool canSelfUpdate();

// "korvel-project://cloud/" and the project's Cloud id (project_menu.cc).
std::string projectLink(const Project& project);

// Runs a project download as a job and opens what it brings (opening.cc); the server is the
// download's Cloud server, empty for none.
void downloadProject(View& view, std::string label, std::string server,
                     std::function<std::optional<Project>(Hub&, const CheckoutEngine&)> download, bool closeAfter,
                     CheckoutEngine engine);

// Makes a new project in the folder, or a clone of the source there (new_project.cc).
void makeProject(View& view, std::filesystem::path folder, std::optional<Project> source);

// Reports a missing engine and switches to the Installs page (offers.cc).
void requireEngine(View& view, std::string version);
// The installed version to use for the required one, with the channel release as fallback (offers.cc).
struct BestVersion {
    std::string version;
    bool installed = false;
    bool found = false;
};
BestVersion bestInstalledVersion(const std::string& required, const std::vector<Runtime>& installs,
                                 const Release* channelRelease);

// Project covers (covers_*.cc)

// Picks a PNG with the file dialog, then sets it as the project's local or project cover.
void chooseCover(View& view, const Project& project, bool local);
// The bytes of a chosen cover file: an ordinary file of at most 16 MiB holding a PNG that
// decodes; throws "Choose a PNG file", "Cover exceeds 16 MiB" or the decoder's message.
std::string chooseCoverFile(const std::filesystem::path& path);
// The SHA-256 hex of the cover at the target, empty when there is none; throws when it is no
// single ordinary file the owner may write, or cannot be checked.
std::string checkCoverReplaceable(const std::filesystem::path& target);
// Looks up the project's cover files again and, when they changed, loads the first usable one,
// its thumbnail keyed by the next stamp.
void findProjectCover(Cover& cover, const Project& project, std::int64_t& stamp);
// The editor's preview file of the project in the storage folder; empty when it cannot be used.
std::filesystem::path previewPath(const std::filesystem::path& projectFile);
// The thumbnail of a Cloud cover blob, empty on any failure; runs off the UI thread.
korvel::Image fetchCloudCover(std::string server, std::string projectId, std::string sha256, std::int64_t size);
// How an editor run for a cover ends early: the View's stop at exit, and the limit of a hung editor.
struct EditorLimits {
    const std::atomic<bool>* stop = nullptr;
    std::uint32_t timeoutMs = 60000;
};
// The editor's standard output for the command, run inside a job of its own, so that a time-out
// or a stop ends everything the editor started; throws unless it exits with 0 within the limit
// after writing at most 1 MiB.
std::string runCoverEditor(const korvel::LaunchCommand& command, EditorLimits limits);
// The thumbnail of the preview file, or else of the editor's rendering; empty on any failure.
// Runs off the UI thread.
korvel::Image renderProjectCover(const Project& project, const std::vector<Runtime>& installs, std::int64_t version,
                                 bool withCloud, EditorLimits limits);
// The 480 x 270 thumbnail that fills the frame with the picture, cut equally on both sides.
korvel::Image makeCoverThumbnail(const korvel::Image& source);

// Sets the update channel and starts the checks again (channel.cc).
void applyChannel(View& view, std::string channel);
// Forgets the release list and update state, shows the message, and starts the checks again (channel.cc).
void resetReleaseState(View& view, std::string message);

// Rereads the job's Hub copy and fails unless the storage folder, the official catalog started
// from and the release's channel are still in force (releases.cc).
void checkUpdateSource(Hub& hub, const std::string& startCatalog, const Release& release);

// Opens the release-catalog menu at the anchor (settings.cc).
void catalogMenu(View& view, ryx::Box anchor);

// The Cloud job of saving, getting the latest draft and connecting (cloud_actions.cc).
void transfer(View& view, std::string label, std::string doneText, std::function<Project(Hub&)> job,
              Transfer kind);

}  // namespace hub

/*
 * Builds the hub's window, renderer, UI context and View, then runs the frame loop until the View
 * quits, the window stops pumping events or the asked number of frames is drawn. Each pass updates
 * the View, and draws only if something changed or the redraw interval has passed. A drawn frame
 * goes from widgets to mesh, from the glyph atlas to its texture, then to the renderer, and ends
 * with the View's pending actions. Objects are created in the order of their dependence and
 * destroyed in reverse.
 */
#include "gui/run_loop.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/hub_prune.h"
#include "gui/close_request.h"
#include "gui/fonts.h"
#include "gui/text_dump.h"
#include "gui/view.h"
#include "render/renderer/renderer.h"
#include "render/ui/theme.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"

namespace hub {
namespace {

constexpr double kIdleWait = 0.08;    // an idle hub wakes this often
constexpr double kIdleRedraw = 0.2;   // and redraws at least this often

struct WindowSize {
    int width;
    int height;
};

// The options' size scaled for the display and kept inside its work area.
WindowSize initialSize(const HubOptions& options) {
    WindowSize size{options.width, options.height};
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    // A hidden window keeps exactly the size asked for, so its frames do not depend on the
    // display.
    if (options.hidden || primary == nullptr) return size;
    float systemScale = 1.0f;
    glfwGetMonitorContentScale(primary, &systemScale, nullptr);
    systemScale = std::clamp(systemScale, 1.0f, 3.0f);
    int x = 0, y = 0, areaWidth = 0, areaHeight = 0;
    glfwGetMonitorWorkarea(primary, &x, &y, &areaWidth, &areaHeight);
    if (areaWidth <= 0 || areaHeight <= 0) return size;
    // For 1280 x 800 at scale 1.5 on a 1920 x 1040 work area, the scaled 1920 x 1200 is cut to
    // 1884 x 958.
    size.width = std::min(static_cast<int>(static_cast<float>(size.width) * systemScale), areaWidth - 36);
    size.height = std::min(static_cast<int>(static_cast<float>(size.height) * systemScale), areaHeight - 82);
    return size;
}

// The file named by KORVEL_HUB_TEXT_DUMP, which gets the texts of the captured frame, else of
// the last frame drawn.
class TextDumpTarget {
public:
    TextDumpTarget() {
        const char* path = std::getenv("KORVEL_HUB_TEXT_DUMP");
        // An unset or empty variable leaves the path empty, which turns the other methods'
        // recording and writing off.
        if (path != nullptr && *path != '\0') path_ = path;
    }
    // Starts recording the frame's texts.
    void beginFrame(drevo::Canvas& canvas) {
        if (path_.empty()) return;
        // Cleared for each frame, so the list holds the texts of one frame only. The canvas keeps
        // a pointer to it until endFrame.
        texts_.clear();
        canvas.recorder = &texts_;
    }
    void endFrame(drevo::Canvas& canvas, bool captured) {
        canvas.recorder = nullptr;
        if (captured && !path_.empty()) write();
    }
    void atExit() {
        // A dump already written for the captured frame is kept, not replaced by a later frame's
        // texts.
        if (!path_.empty() && !written_) write();
    }

private:
    void write() {
        writeTextDump(path_, texts_);
        written_ = true;
    }

    std::filesystem::path path_;
    std::vector<drevo::DrawnText> texts_;
    bool written_ = false;
};

// Holds the close request's window for the window's life.
class AttachedWindow {
public:
    // runGui declares this object after the window, so it detaches before the window is destroyed.
    explicit AttachedWindow(korvel::Window& window) { closeRequest().attach(window); }
    ~AttachedWindow() { closeRequest().detach(); }
    AttachedWindow(const AttachedWindow&) = delete;
    AttachedWindow& operator=(const AttachedWindow&) = delete;
};

struct CursorRelease {
    void operator()(GLFWcursor* cursor) const noexcept { glfwDestroyCursor(cursor); }
};

// The frame loop's own state between passes.
class FrameLoop {
public:
    FrameLoop(const HubOptions& options, korvel::Window& window, korvel::Renderer& renderer, korvel::UiContext& ui,
              View& view)
        : options_(options), window_(window), renderer_(renderer), ui_(ui), view_(view) {}

    void run() {
        const std::unique_ptr<GLFWcursor, CursorRelease> hand(glfwCreateStandardCursor(GLFW_HAND_CURSOR));
        // Ending here skips the dump, as no frame has been drawn yet.
        if (view_.quit || !window_.pumpEvents(false, true)) return;
        for (;;) {
            if (!pass(hand.get())) break;
            // quit is tested again after the pass because the pending actions of a frame can set
            // it.
            if (view_.quit || !window_.pumpEvents(false, true)) break;
        }
        dump_.atExit();
    }

private:
    // One pass; false when the loop must end.
    bool pass(GLFWcursor* hand) {
        const float cursorX = window_.cursorX(), cursorY = window_.cursorY();
        const double now = glfwGetTime();
        const int width = window_.framebufferWidth(), height = window_.framebufferHeight();
        // The stored size starts at 0, so the first pass with a real framebuffer counts as a
        // change and draws.
        const bool changed = cursorX != lastX_ || cursorY != lastY_ || width != lastWidth_ || height != lastHeight_;
        lastX_ = cursorX;
        lastY_ = cursorY;
        lastWidth_ = width;
        lastHeight_ = height;
        // A framebuffer without area, such as a minimized window's, is skipped while the loop goes
        // on.
        if (width == 0 || height == 0) return true;
        const bool pressed = window_.mouseDown(0) || window_.mousePressed(0);
        // Comes before the idle test, since finished background work marks the View dirty here and
        // must lead to a redraw.
        view_.update();
        if (view_.quit) return false;
        // What the interval brought is read by the frame's widgets only: an idle pass would drop it.
        const bool input = korvel::anyInput(window_.lastInput());
        // A run with a fixed number of frames does not idle. Otherwise a still hub waits in steps
        // of up to 0.08 s and, with no events, redraws after about three of them, at 0.24 s.
        if (options_.frames == 0 && !changed && !pressed && !input && !view_.dirty && now - lastDrawn_ < kIdleRedraw) {
            glfwWaitEventsTimeout(kIdleWait);
            return true;
        }
        draw(now, width, height, cursorX, cursorY, pressed, hand);
        return options_.frames == 0 || frames_ < options_.frames;
    }

    void draw(double now, int width, int height, float cursorX, float cursorY, bool pressed, GLFWcursor* hand) {
        lastDrawn_ = now;
        // Reset before drawing, so that a redraw asked for by the widgets or the pending actions
        // survives to the next pass. A held button keeps frames coming.
        view_.dirty = pressed;
        const float windowScale = options_.hidden ? 1.0f : window_.contentScale();
        // The scale is lowered until an 800 x 500 layout fits: a 1000 x 600 window at content
        // scale 1.5 gets min(1.5, 1.25, 1.2) = 1.2.
        const float uiScale = std::min({std::max(1.0f, windowScale), static_cast<float>(width) / 800.0f,
                                        static_cast<float>(height) / 500.0f});
        ui_.beginFrame(width, height, cursorX, cursorY, pressed);
        dump_.beginFrame(view_.canvas);
        view_.draw(width, height, uiScale);
        const korvel::UiMesh& mesh = ui_.buildMesh();
        // Drawing text can add glyphs to the atlas, so it is uploaded after the mesh is built and
        // before the renderer uses both.
        uploadAtlas();
        ++frames_;
        // With a frame count the last frame is captured, for instance the third of 3; without one,
        // the first.
        const bool captured = !options_.capture.empty() && frames_ == (options_.frames > 0 ? options_.frames : 1);
        renderer_.frame(width, height, &mesh, atlas_, captured ? options_.capture : std::filesystem::path());
        dump_.endFrame(view_.canvas, captured);
        // The cursor is set only when the hover state flips. A null cursor restores the default
        // arrow.
        if (view_.hovered != handShown_) {
            handShown_ = view_.hovered;
            glfwSetCursor(window_.glfwWindow(), handShown_ ? hand : nullptr);
        }
        // Runs last, so actions that open menus or change the page act on a finished frame.
        view_.runPending();
    }

    // The whole atlas once, then only its changed rectangles when its revision moved.
    void uploadAtlas() {
        const std::uint32_t revision = ui_.atlasRevision();
        if (atlas_ < 0) {
            atlas_ = renderer_.createTexture(ui_.atlasImage(), false);
        } else if (revision != uploadedRevision_) {
            // Only what changed since the last uploaded revision is sent, which is why that
            // revision is stored after each upload.
            const std::span<const korvel::AtlasRect> rects = ui_.atlasDirtyRects(uploadedRevision_);
            renderer_.updateTexture(atlas_, ui_.atlasImage(), false, rects.data(), rects.size());
        }
        uploadedRevision_ = revision;
    }

    const HubOptions& options_;
    korvel::Window& window_;
    korvel::Renderer& renderer_;
    korvel::UiContext& ui_;
    View& view_;
    TextDumpTarget dump_;
    bool handShown_ = false;
    std::int32_t atlas_ = -1;
    std::uint32_t uploadedRevision_ = 0;
    std::int32_t frames_ = 0;
    double lastDrawn_ = 0;
    int lastWidth_ = 0, lastHeight_ = 0;
    float lastX_ = 0, lastY_ = 0;
};

}  // namespace

int runGui(Hub& hub, const HubOptions& options, const StartupContinuation& startup) {
    pruneOldVersions(hub.programDir());
    const std::filesystem::path assets = hub.programDir() / "hub-assets";
    const korvel::Theme theme = korvel::loadTheme(assets / "nocturne.theme");
    // The display is asked before the window exists, so GLFW starts first.
    const korvel::GlfwSession glfw;
    const WindowSize size = initialSize(options);
    korvel::Window window(size.width, size.height, "Korvel Hub", options.hidden);
    const AttachedWindow attached(window);
    // The smallest size equals the 800 x 500 layout that the frame's scale is computed for.
    glfwSetWindowSizeLimits(window.glfwWindow(), 800, 500, GLFW_DONT_CARE, GLFW_DONT_CARE);
    const korvel::NativeWindow native = window.nativeHandle();
    korvel::Renderer renderer(&native, assets, options.validate, 1);
    korvel::UiContext ui(resolveUiFonts(theme));
    auto view = std::make_unique<View>(hub, window, ui, theme);
    // Set before startDownloads, which reads both this flag and backgroundChecks to decide on an
    // update check.
    view->canSelfUpdate = canSelfUpdate();
    if (!options.hidden) {
        view->backgroundChecks = true;
        view->startDownloads();
        view->checkAccount();
    } else if (view->defaultVersion.empty() && hub.feedKind() == "local") {
        // Hidden runs show the local catalog from their first frame.
        view->requestReleases();
        // Waiting here and polling at once puts the list, or its error, into the View before the
        // first frame.
        if (view->releasesTask.valid()) view->releasesTask.wait();
        view->pollReleases();
    }
    if (options.list) view->grid = false;
    view->setPage(options.page);
    // The continuation is optional and runs after the page is set, so it finds the View ready and
    // can still change it.
    if (startup) startup(*view);
    FrameLoop(options, window, renderer, ui, *view).run();
    glfwHideWindow(window.glfwWindow());
    // Destroying the View can block until its std::async tasks end. The window is hidden first, so
    // the user does not watch a frozen one, and the View goes before the window and UI it refers
    // to.
    view.reset();
    return 0;
}

}  // namespace hub

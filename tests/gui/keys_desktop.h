// A shown KorvelHub driven as a user drives it: xdotool's keys and clicks after the window holds
// the X input focus, the window's pixels read back while it runs, and xclip for the clipboard.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/json.h"
#include "render/ryx/colour.h"
#include "render/ui/theme.h"
#include "tests/gui/hub_program.h"

// Last: Xlib's macros (None, Bool, ...) would rename the project's own names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hub::testing {

// The colours the shell paints, as the View mixes them from the shipped theme.
struct ShellColours {
    std::uint32_t paper, surface, rule, highlight;
};

inline ShellColours shellColours() {
    const korvel::Theme theme =
        korvel::loadTheme(std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets" / "nocturne.theme");
    const std::uint32_t surface = ryx::mix(theme.paper, theme.grid, 0.24f);
    return {theme.paper, surface, ryx::mix(theme.paper, theme.line, 0.4f), ryx::mix(surface, theme.line, 0.39f)};
}

// Polls until the condition holds, at most the time; no answer is read from how long it took.
inline bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
    using namespace std::chrono_literals;
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

class DesktopHubTest : public HubProgramTest {
protected:
    void TearDown() override {
        hub.reset();
        if (display != nullptr) XCloseDisplay(display);
        ::unsetenv("KORVEL_CLOUD_TOKEN");
        HubProgramTest::TearDown();
    }

    // Starts the hub with its text dump at dumpFile and waits until its window is shown, holds
    // the input focus and has drawn the Projects page, the pointer resting over the page.
    void start(const std::filesystem::path& dumpFile) {
        ::setenv("KORVEL_HUB_TEXT_DUMP", dumpFile.c_str(), 1);
        hub = std::make_unique<HubProcess>(std::vector<std::string>{}, root / "hub.err", false);
        ASSERT_TRUE(eventually(
            [&] {
                const std::string found = displayOutput("xdotool search --onlyvisible --name '^Korvel Hub$'");
                id = found.substr(0, found.find('\n'));
                return !id.empty();
            },
            std::chrono::seconds(30)))
            << readText(root / "hub.err");
        display = XOpenDisplay(x.name().c_str());
        ASSERT_NE(display, nullptr);
        // No window manager hands out the focus: the test gives it and waits until the server says so.
        ASSERT_TRUE(eventually(
            [&] {
                displayOutput("xdotool windowfocus " + id);
                return displayOutput("xdotool getwindowfocus") == id + "\n";
            },
            std::chrono::seconds(30)));
        xdotool("mousemove --window " + id + " 600 400");
        ASSERT_TRUE(showsPage(0)) << readText(root / "hub.err");
    }

    // Keys and clicks through the server's test extension, to the focused window as a keyboard's.
    void xdotool(const std::string& arguments) { displayOutput("xdotool " + arguments); }
    void click(int x, int y, int button) {
        xdotool("mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) + " click " +
                std::to_string(button));
    }

    // The window's pixel as the image module packs it (red in the low byte, alpha full).
    std::uint32_t pixel(int x, int y) const {
        XImage* image = XGetImage(display, std::stoul(id), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0;
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return static_cast<std::uint32_t>((value >> 16 & 0xFF) | (value & 0xFF00) | (value & 0xFF) << 16) |
               0xFF000000u;
    }

    // Whether the sidebar marks the page as the current one within a generous time.
    bool showsPage(int page) const {
        return eventually([&] { return pixel(170, 82 + 44 * page + 19) == colours.highlight; },
                          std::chrono::seconds(30));
    }

    // The texts of the last frame drawn, once the hub has ended on a close signal.
    korvel::Json textsAtExit(const std::filesystem::path& dumpFile) {
        hub->signal(SIGTERM);
        EXPECT_EQ(hub->wait(), 0) << readText(root / "hub.err");
        hub.reset();
        return korvel::Json::parse(readText(dumpFile));
    }

    const ShellColours colours = shellColours();
    std::unique_ptr<HubProcess> hub;
    Display* display = nullptr;
    std::string id;
};

}  // namespace hub::testing

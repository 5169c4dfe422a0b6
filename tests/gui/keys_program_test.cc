// The shown KorvelHub under a keyboard and a mouse from outside the process: page shortcuts,
// typing into the search and copying it out, the account menu by click and Escape, and the
// frame's pixel facts on the live window and on a capture.
#include "render/image/image.h"
#include "tests/gui/keys_desktop.h"

namespace hub::testing {
namespace {

using namespace std::chrono_literals;

// The page title the last frame showed: the text in the header right of the sidebar.
std::string titleOf(const korvel::Json& dump) {
    for (const korvel::Json& entry : dump.asArray()) {
        if (entry.at("x").asNumber() > 192 && entry.at("y").asNumber() < 76) return entry.at("text").asString();
    }
    return "";
}

// Whether the text was drawn starting left of x.
bool showsLeftOf(const korvel::Json& dump, const std::string& text, double x) {
    for (const korvel::Json& entry : dump.asArray()) {
        if (entry.at("text").asString() == text && entry.at("x").asNumber() < x) return true;
    }
    return false;
}

bool shows(const korvel::Json& dump, const std::string& text) {
    for (const korvel::Json& entry : dump.asArray()) {
        if (entry.at("text").asString() == text) return true;
    }
    return false;
}

std::uint32_t pixelOf(const korvel::Image& image, int x, int y) {
    const unsigned char* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// In the shadow under the account menu, which opens upward from the account block: the sidebar's
// surface while the menu is closed (the menu's own panel has the surface colour too).
constexpr int kMenuX = 96, kMenuY = 669;

TEST_F(DesktopHubTest, PageShortcutsMoveTheSidebarMarkAndTheTitle) {
    const struct {
        const char* keys;
        int page;
        const char* title;
    } steps[] = {
        {"ctrl+comma", 2, "Settings"},
        {"ctrl+f", 0, "Projects"},
        {"ctrl+comma", 2, "Settings"},
    };
    start(root / "texts.json");
    for (const auto& step : steps) {
        xdotool(std::string("key ") + step.keys);
        EXPECT_TRUE(showsPage(step.page)) << step.keys;
        // The frame around the page stays: the sidebar in its surface colour, the header's rule.
        EXPECT_EQ(pixel(96, 300), colours.surface) << step.keys;
        EXPECT_EQ(pixel(191, 300), colours.rule) << step.keys;
        EXPECT_EQ(pixel(600, 74), colours.paper) << step.keys;
        EXPECT_EQ(pixel(600, 75), colours.rule) << step.keys;
        EXPECT_EQ(pixel(600, 76), colours.paper) << step.keys;
    }
    EXPECT_EQ(titleOf(textsAtExit(root / "texts.json")), "Settings");
}

TEST_F(DesktopHubTest, TextTypedIntoTheSearchIsCopiedToTheClipboard) {
    start(root / "texts.json");
    xdotool("key ctrl+comma");
    ASSERT_TRUE(showsPage(2));
    xdotool("key ctrl+f");
    ASSERT_TRUE(showsPage(0));
    xdotool("type orbit");
    // The hub owns the selection only while it runs, and a chord in the typing's own frame copies
    // what the field held before it: the copy is asked again until xclip answers.
    EXPECT_TRUE(eventually(
        [&] {
            xdotool("key ctrl+a ctrl+c");
            return eventually([] { return displayOutput("xclip -o -selection clipboard 2>/dev/null") == "orbit"; },
                              1s);
        },
        30s));
    EXPECT_EQ(titleOf(textsAtExit(root / "texts.json")), "Projects");
}

TEST_F(DesktopHubTest, TheAccountMenuOpensOnAClickAndEscapeClosesIt) {
    // A token from the environment: the account block opens its menu, which has no "Sign out".
    ::setenv("KORVEL_CLOUD_TOKEN", "token", 1);
    const struct {
        bool escape;
        bool menuAtExit;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escape ? "escape" : "open");
        const std::filesystem::path dump = root / (c.escape ? "closed.json" : "open.json");
        start(dump);
        EXPECT_EQ(pixel(kMenuX, kMenuY), colours.surface);
        // Only the primary button acts: the right-click on Installs, taken before the left-click
        // behind it, leaves the page.
        click(96, 82 + 44 + 19, 3);
        click(96, 699, 1);
        ASSERT_TRUE(eventually([&] { return pixel(kMenuX, kMenuY) != colours.surface; }, 30s));
        if (c.escape) {
            xdotool("key Escape");
            EXPECT_TRUE(eventually([&] { return pixel(kMenuX, kMenuY) == colours.surface; }, 30s));
        }
        EXPECT_TRUE(showsPage(0));
        const korvel::Json texts = textsAtExit(dump);
        EXPECT_EQ(titleOf(texts), "Projects");
        EXPECT_EQ(shows(texts, "Open profile"), c.menuAtExit);
        // The page's engine offer may show a Refresh of its own, right of the sidebar.
        EXPECT_EQ(showsLeftOf(texts, "Refresh", 192), c.menuAtExit);
        EXPECT_FALSE(shows(texts, "Sign out"));
        XCloseDisplay(display);
        display = nullptr;
    }
}

TEST_F(DesktopHubTest, AShownWindowsCaptureHasTheFramesPixelFacts) {
    ::setenv("KORVEL_HUB_TEXT_DUMP", (root / "texts.json").c_str(), 1);
    HubProcess shown({"--capture", (root / "shown.png").string()}, root / "hub.err", false);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(root / "texts.json"); }, 30s))
        << readText(root / "hub.err");
    shown.signal(SIGTERM);
    ASSERT_EQ(shown.wait(), 0) << readText(root / "hub.err");
    const korvel::Image shot = korvel::loadImage(root / "shown.png");
    ASSERT_EQ(shot.width, 1160);
    ASSERT_EQ(shot.height, 738);
    EXPECT_EQ(pixelOf(shot, 96, 300), colours.surface);
    EXPECT_EQ(pixelOf(shot, 191, 300), colours.rule);
    EXPECT_EQ(pixelOf(shot, 170, 82 + 19), colours.highlight);
    EXPECT_EQ(pixelOf(shot, 600, 74), colours.paper);
    EXPECT_EQ(pixelOf(shot, 600, 75), colours.rule);
    EXPECT_EQ(pixelOf(shot, 600, 76), colours.paper);
}

}  // namespace
}  // namespace hub::testing

// The Installs page of the built KorvelHub on the test's display: a hidden run's frame and texts,
// and a user's clicks on the installation menu's "Set as default" and on an uninstall.
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "core/hub.h"
#include "core/json.h"
#include "core/launch.h"
#include "platform/names.h"
#include "render/image/image.h"
#include "render/ryx/colour.h"
#include "render/ui/theme.h"
#include "tests/gui/hub_program.h"
#include "tests/support/package_fixture.h"

namespace hub::testing {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using namespace std::chrono_literals;

// The page's right edge in a 1160-unit window, and where the options button of a row lies.
constexpr int kRight = 1128;
constexpr int kOptionsX = kRight - 16;
int optionsY(int row) { return 132 + 60 * row + 30; }
// A row of the installation menu opened from that row: the menu hangs 5 units under the
// 32-unit options button, right-aligned to it, with 6 units of padding and rows of 36.
int menuRowY(int row, int item) { return 132 + 60 * row + 14 + 32 + 5 + 6 + 36 * item + 18; }
constexpr int kMenuX = kRight - 60;

std::uint32_t pixelAt(const korvel::Image& image, int x, int y) {
    const unsigned char* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// What xdotool, found on PATH, prints when run with the arguments on the test's display.
std::string xdotool(std::vector<std::string> arguments) {
    const std::string path = ::getenv("PATH") ? ::getenv("PATH") : "";
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const fs::path program = fs::path(path.substr(start, end - start)) / "xdotool";
        start = end + 1;
        if (!program.is_absolute() || !fs::exists(program)) continue;
        return korvel::runCaptured({program, "/", std::move(arguments)}, korvel::CaptureStream::Output, 1 << 16, {},
                                   60000)
            .output;
    }
    return "";
}

class InstallsProgramTest : public HubProgramTest {
protected:
    // Managed installations of the versions from a local catalog that stays in force, installed
    // in this order.
    void installManaged(const std::vector<std::string>& versions) {
        const std::string editor(korvel::names::fileName(korvel::names::Program::Editor));
        Json::Array packages;
        for (const std::string& version : versions) {
            packages.push_back(Json{
                {"version", version},
                {"files", Json::Array{Json{{"path", editor},
                                           {"source", (fs::path(KORVEL_TOOLS_DIR) / "engine" / editor).string()}}}}});
        }
        korvel::testing::buildPackages(root / "cat" / "catalog.json", std::move(packages));
        Hub hub(root / "program", storage);
        hub.setFeed((root / "cat" / "catalog.json").string());
        for (const std::string& version : versions) hub.install(version, false, "");
    }
    fs::path managedFolder(const std::string& version) const { return storage / "versions" / version; }
    std::string defaultFolder() const {
        return Hub(root / "program", storage).settings().getString("default", "");
    }

    // Runs the hub on the Installs page and gives its window the focus.
    std::string startOnInstalls(std::unique_ptr<HubProcess>& hub) {
        hub = std::make_unique<HubProcess>(std::vector<std::string>{"--page", "installs"}, root / "hub.err", false);
        std::string id;
        for (auto end = std::chrono::steady_clock::now() + 60s; id.empty() && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(100ms);
            id = xdotool({"search", "--onlyvisible", "--name", "^Korvel Hub$"});
        }
        if (id.empty()) return id;
        id = id.substr(0, id.find('\n'));
        xdotool({"windowactivate", "--sync", id});
        return id;
    }
    // Clicks at the points in the window, one after another, until the effect shows or a minute
    // passes; a click the window took before it was ready is simply made again.
    bool clickUntil(const std::string& id, const std::vector<std::pair<int, int>>& points,
                    const std::function<bool()>& effect) {
        for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
            std::vector<std::string> command;
            for (const auto& [x, y] : points) {
                command.insert(command.end(), {"mousemove", "--window", id, std::to_string(x), std::to_string(y), "click",
                                               "1", "sleep", "0.4"});
            }
            xdotool(command);
            for (int tries = 0; tries < 20; ++tries) {
                if (effect()) return true;
                std::this_thread::sleep_for(100ms);
            }
        }
        return effect();
    }
};

TEST_F(InstallsProgramTest, AHiddenRunShowsTheInstallationsWithTheirStates) {
    installManaged({"1.3.0", "1.4.0"});
    fs::remove(managedFolder("1.3.0") / "shaders" / "uiPS.spv");
    ::setenv("KORVEL_HUB_TEXT_DUMP", (root / "texts.json").c_str(), 1);
    const Run result =
        run({"--hidden", "--page", "installs", "--frames", "2", "--capture", (root / "shot.png").string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    const korvel::Theme theme = korvel::loadTheme(fs::path(KORVEL_PROGRAMS_DIR) / "hub-assets" / "nocturne.theme");
    std::vector<std::pair<std::string, std::string>> page;
    const Json dump = Json::parse(readText(root / "texts.json"));
    for (const Json& entry : dump.asArray()) {
        if (entry.at("x").asNumber() > 192) page.emplace_back(entry.at("text").asString(), entry.at("color").asString());
    }
    const auto colour = [](std::uint32_t rgba) {
        char text[10];
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", rgba & 0xFF, rgba >> 8 & 0xFF, rgba >> 16 & 0xFF,
                      rgba >> 24);
        return std::string(text);
    };
    const std::string ink = colour(theme.ryx), muted = colour(theme.muted);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Installs", ink},
        {"Locate", ink},
        {"Install engine", colour(theme.on_accent)},
        {"Version", muted},
        {"Channel", muted},
        {"Location", muted},
        {"1.4.0", ink},
        {"Default", colour(theme.accent)},
        {"Stable", ink},
        {managedFolder("1.4.0").string(), muted},
        {"1.3.0", ink},
        {"Incomplete", colour(theme.signal)},
        {"Stable", ink},
        {managedFolder("1.3.0").string(), muted},
    };
    EXPECT_EQ(page, expected);

    const korvel::Image shot = korvel::loadImage(root / "shot.png");
    ASSERT_EQ(shot.width, 1160);
    // The primary header button, and each row's divider.
    EXPECT_EQ(pixelAt(shot, kRight - 125, 26), theme.accent);
    const std::uint32_t rule = ryx::mix(theme.paper, theme.line, 0.4f);
    EXPECT_EQ(pixelAt(shot, 600, 132 + 59), rule);
    EXPECT_EQ(pixelAt(shot, 600, 192 + 59), rule);
    EXPECT_EQ(pixelAt(shot, 600, 192 + 30), theme.paper);
}

TEST_F(InstallsProgramTest, AUserMakesAVersionTheDefaultFromItsMenu) {
    installManaged({"1.3.0", "1.4.0"});
    ASSERT_EQ(defaultFolder(), managedFolder("1.3.0").string());
    std::unique_ptr<HubProcess> hub;
    const std::string id = startOnInstalls(hub);
    ASSERT_FALSE(id.empty()) << readText(root / "hub.err");
    // Row 0 is the newest, 1.4.0; its menu's first row is "Set as default".
    EXPECT_TRUE(clickUntil(id, {{kOptionsX, optionsY(0)}, {kMenuX, menuRowY(0, 0)}},
                           [&] { return defaultFolder() == managedFolder("1.4.0").string(); }))
        << readText(root / "hub.err");
    hub->signal(SIGTERM);
    EXPECT_EQ(hub->wait(), 0) << readText(root / "hub.err");
}

TEST_F(InstallsProgramTest, AUserUninstallsAVersionAfterConfirming) {
    installManaged({"1.3.0", "1.4.0"});
    std::unique_ptr<HubProcess> hub;
    const std::string id = startOnInstalls(hub);
    ASSERT_FALSE(id.empty()) << readText(root / "hub.err");
    // The menu of 1.3.0 (row 1): Set as default, Show in file manager, Repair, Uninstall…; then
    // the dialog's confirm button, right-aligned in a 498 x 149 panel centred in the window.
    const int panelRight = (1160 + 498) / 2, panelBottom = (738 + 149) / 2;
    EXPECT_TRUE(clickUntil(id,
                           {{kOptionsX, optionsY(1)}, {kMenuX, menuRowY(1, 3)}, {panelRight - 27 - 30, panelBottom - 60 + 17}},
                           [&] { return !fs::exists(managedFolder("1.3.0")); }))
        << readText(root / "hub.err");
    EXPECT_TRUE(fs::exists(managedFolder("1.4.0")));
    hub->signal(SIGTERM);
    EXPECT_EQ(hub->wait(), 0) << readText(root / "hub.err");
}

}  // namespace
}  // namespace hub::testing

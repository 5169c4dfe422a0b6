// The built KorvelHub as a user meets it: option errors and their boxes, the direct open without
// a display, hidden runs with screenshots and the text dump, and closing by signal.
#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/json.h"
#include "gui/text_dump.h"
#include "render/image/image.h"
#include "render/ryx/colour.h"
#include "render/ui/theme.h"
#include "tests/gui/hub_program.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/fake_zenity.h"
#include "tests/support/project_folder.h"

namespace hub::testing {
namespace {

using namespace std::chrono_literals;

// Packs the four bytes with red lowest and alpha highest, the layout of the theme's colours, so
// results compare directly with them: bytes 10 20 30 ff (hex) give 0xff302010. The point must lie
// inside the image, so the caller asserts the image's size first.
std::uint32_t pixelAt(const korvel::Image& image, int x, int y) {
    const unsigned char* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
    // Alpha is widened to unsigned before its shift, because 255 << 24 doesn't fit in an int; the
    // other three shifts do.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

korvel::Theme shippedTheme() {
    return korvel::loadTheme(std::filesystem::path(KORVEL_PROGRAMS_DIR) / "hub-assets" / "nocturne.theme");
}

// The texts of a fresh hub's Projects page in a 1160 x 738 window at scale 1: the sidebar, the
// page title, the header's Open and New project buttons, the signed-out account block and the
// engine offer of the official catalog before its list is asked for.
korvel::Json freshTexts() {
    const korvel::Theme theme = shippedTheme();
    // The one colour below that isn't a plain theme entry: two nested blends, used for the Install
    // label alone.
    const std::uint32_t faint = ryx::mix(theme.muted, ryx::mix(theme.paper, theme.line, 0.68f), 0.18f);
    // Fractional boxes belong to labels centred in their buttons, so x depends on the measured
    // text width: Open has 919.9140625 + 38.171875 / 2 = 939, New project is centred on 1075 and
    // All versions on 762. If a width changes, x moves the other way by half as much.
    const std::vector<drevo::DrawnText> texts{
        {"Korvel Hub", {57, 0, 128, 76}, theme.ryx, {}, {}},
        {"Projects", {55, 82, 118, 38}, theme.ryx, {}, {}},
        {"Installs", {55, 126, 118, 38}, theme.muted, {}, {}},
        {"Settings", {55, 170, 118, 38}, theme.muted, {}, {}},
        {"Sign in", {59, 680, 96, 21}, theme.ryx, {}, {}},
        {"Korvel Cloud", {59, 700, 96, 18}, theme.muted, {}, {}},
        {"Projects", {224, 0, 650, 76}, theme.ryx, {}, {}},
        {"Open", {919.9140625f, 21, 38.171875f, 34}, theme.ryx, {}, {}},
        {"New project", {1032.5234375f, 21, 84.953125f, 34}, theme.on_accent, {}, {}},
        {"Korvel Engine", {224, 375, 904, 32}, theme.ryx, {}, {}},
        {"Checking for releases\u2026", {224, 409, 904, 22}, theme.muted, {}, {}},
        {"Install", {534, 448, 136, 34}, faint, {}, {}},
        {"All versions", {720.828125f, 448, 82.34375f, 34}, theme.ryx, {}, {}},
    };
    // Going through textDump and the parser turns the list into the same kind of value as a parsed
    // dump file, so the two can be compared as a whole.
    return korvel::Json::parse(textDump(texts));
}

// Waits until the file exists, at most the time.
bool appears(const std::filesystem::path& path, std::chrono::seconds limit) {
    // The file is tested before each sleep, so one that is already there counts at once. A caller
    // that uses a path again has to remove the old file first.
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Matches whole elements only: "--error" isn't found inside a longer argument.
bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(HubProgramTest, StartFailuresGoToStandardErrorAndABoxUnlessAnArgumentIsHidden) {
    // A box is expected in exactly the rows without --hidden. In two rows --hidden comes after the
    // faulty option, so it must count wherever it stands on the command line.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
        bool box;
    } cases[] = {
        {{"--project"}, "Expected one project or link", true},
        {{"--project", "a", "b"}, "Expected one project or link", true},
        {{"--open-project-link"}, "Expected one project or link", true},
        {{"--hidden", "--project", "x"}, "Expected --project FILE or --open-project-link URI", false},
        {{"--page", "Settings", "--hidden"}, "Unknown page", false},
        {{"--size", "799", "600"}, "Invalid window size or frame limit", true},
        {{"--frames", "-1", "--hidden"}, "Invalid window size or frame limit", false},
        {{"--frames", "x"}, "invalid stoi argument", true},
        {{"--capture"}, "Missing value", true},
    };
    for (const auto& c : cases) {
        // The fake's calls add up over the cases, so each case compares with the count just before
        // its own run.
        const std::size_t before = zenity->calls().size();
        const Run result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.message;
        // The whole error stream must be the message and one newline; any further output fails the
        // case.
        EXPECT_EQ(result.errors, std::string(c.message) + "\n");
        const std::vector<korvel::testing::FakeCall> calls = zenity->calls();
        // This has to be an assertion that stops the test: calls.back() below needs at least one
        // recorded call.
        ASSERT_EQ(calls.size(), before + (c.box ? 1 : 0)) << c.message;
        if (c.box) {
            const std::vector<std::string>& argv = calls.back().arguments;
            EXPECT_TRUE(contains(argv, "--error")) << c.message;
            EXPECT_TRUE(contains(argv, "--no-markup")) << c.message;
            // The message may be part of a longer argument, so each one is searched for it. argv
            // refers to this same vector, which makes the two end iterators comparable.
            EXPECT_NE(calls.back().arguments.end(),
                      std::find_if(argv.begin(), argv.end(),
                                   [&](const std::string& a) { return a.find(c.message) != std::string::npos; }));
        }
    }
}

TEST_F(HubProgramTest, AnUnusableStorageFolderEndsTheStart) {
    ::setenv("KORVEL_HUB_HOME", "relative/hub", 1);
    // The folder set above has no leading slash and is therefore relative, which the start must
    // refuse.
    const Run result = run({"--hidden"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.errors, "Use an absolute local folder for Hub storage\n");
}

TEST_F(HubProgramTest, AProjectOpensInItsEngineWithoutADisplay) {
    const std::filesystem::path engine = root / "engines" / "1.4.0";
    korvel::testing::makeRunnableEngine(engine, "1.4.0");
    // The engine folder must exist before it is registered, and the registration must be in the
    // storage folder before the program runs. The project below asks for this same version, 1.4.0.
    Hub(root / "program", storage).registerRuntime(engine);
    const std::filesystem::path manifest = korvel::testing::writeProject(root / "orbit", "Orbit", 3, "1.4.0");
    ::unsetenv("DISPLAY");
    const Run result = run({"--project", manifest.string()});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // The engine's log is waited for separately, as the hub's own exit doesn't show that the
    // engine has already written it.
    ASSERT_TRUE(appears(engine / "fake-engine.log", 10s));
    const std::vector<korvel::testing::EditorRun> runs = korvel::testing::editorRuns(engine / "fake-engine.log");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].second, (std::vector<std::string>{"--project", manifest.string()}));
}

TEST_F(HubProgramTest, AHiddenRunSavesTheFrameItWasAskedForAndItsTexts) {
    ::setenv("KORVEL_HUB_TEXT_DUMP", (root / "texts.json").c_str(), 1);
    // Once more under the validation layer, which fails the run on any error it reports.
    for (const bool validate : {false, true}) {
        std::vector<std::string> arguments{"--hidden", "--frames", "2", "--capture", (root / "shot.png").string()};
        if (validate) arguments.push_back("--validate");
        // Without this the second round could read the texts of the first and pass without a new
        // dump.
        std::filesystem::remove(root / "texts.json");
        const Run result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const korvel::Image shot = korvel::loadImage(root / "shot.png");
        ASSERT_EQ(shot.width, 1160);
        ASSERT_EQ(shot.height, 738);
        const korvel::Theme theme = shippedTheme();
        const std::uint32_t surface = ryx::mix(theme.paper, theme.grid, 0.24f);
        const std::uint32_t rule = ryx::mix(theme.paper, theme.line, 0.4f);
        // The middle of the window, 1160 / 2 by 738 / 2, lies just above the first line of the
        // engine offer at y 375, so it shows bare paper.
        EXPECT_EQ(pixelAt(shot, 580, 369), theme.paper);
        EXPECT_EQ(pixelAt(shot, 96, 300), surface);
        // The sidebar is 192 units wide and its last column, 191, is the rule. The header is 76
        // high with its rule in row 75, so rows 74 and 76 on either side must be paper.
        EXPECT_EQ(pixelAt(shot, 191, 300), rule);
        EXPECT_EQ(pixelAt(shot, 600, 74), theme.paper);
        EXPECT_EQ(pixelAt(shot, 600, 75), rule);
        EXPECT_EQ(pixelAt(shot, 600, 76), theme.paper);
        EXPECT_EQ(korvel::Json::parse(readText(root / "texts.json")), freshTexts());
    }

    // The folder "none" is never made, so the frame can't be saved and the run has to fail.
    const Run missing = run({"--hidden", "--capture", (root / "none" / "shot.png").string()});
    EXPECT_EQ(missing.exitCode, 1);
    // Only the end is compared, which leaves room for other output before the message.
    EXPECT_TRUE(missing.errors.ends_with("Can't save screenshot " + (root / "none" / "shot.png").string() + "\n"))
        << missing.errors;
}

TEST_F(HubProgramTest, CloseSignalsEndTheWindowAsItsCloseButtonDoesButNotAnIgnoredHangUp) {
    const struct {
        bool ignoreHangUp;
        int first;
        bool survives;
    } cases[] = {{true, SIGHUP, true}, {false, SIGHUP, false}, {false, SIGINT, false}, {false, SIGTERM, false}};
    for (const auto& c : cases) {
        const std::filesystem::path shot = root / ("first-" + std::to_string(c.first) + ".png");
        // Both SIGHUP cases use the same file name. A capture left by the first would end the wait
        // below before the second hub has drawn anything.
        std::filesystem::remove(shot);
        HubProcess hub({"--capture", shot.string()}, root / "hub.err", c.ignoreHangUp);
        // The capture shows that the hub has got as far as drawing; only then is the signal sent.
        ASSERT_TRUE(appears(shot, 30s)) << readText(root / "hub.err");
        hub.signal(c.first);
        if (c.survives) {
            // An ignored hang-up must leave the hub running for a second; SIGTERM then ends it, so
            // every case reaches the same exit check.
            EXPECT_TRUE(hub.runsAfter(1000ms));
            hub.signal(SIGTERM);
        }
        EXPECT_EQ(hub.wait(), 0) << c.first << " " << readText(root / "hub.err");
    }
}

TEST_F(HubProgramTest, TheWindowOpensTitledAtItsSizeOnTheDisplay) {
    HubProcess hub({"--capture", (root / "first.png").string()}, root / "hub.err", false);
    ASSERT_TRUE(appears(root / "first.png", 30s)) << readText(root / "hub.err");
    std::string id = displayOutput("xdotool search --name '^Korvel Hub$'");
    ASSERT_FALSE(id.empty());
    // xdotool prints one id per line and the first is used. Without a newline, find gives npos and
    // the whole text is kept.
    id = id.substr(0, id.find('\n'));
    const std::string geometry = displayOutput("xdotool getwindowgeometry --shell " + id);
    // The newline in the searched text makes the number end there, so a width of 11600 wouldn't
    // match.
    EXPECT_NE(geometry.find("WIDTH=1160\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("HEIGHT=738\n"), std::string::npos) << geometry;
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.wait(), 0);
}

// The page title the last frame showed: the text in the header right of the sidebar.
std::string shownTitle(const korvel::Json& dump) {
    // The first match in the dump's order wins. In the fresh texts the sidebar's entries start at
    // x 55 to 59 and are passed over, then Projects at 224, 0 is taken; Open at y 21 would also
    // match but comes later.
    for (const korvel::Json& entry : dump.asArray()) {
        if (entry.at("x").asNumber() > 192 && entry.at("y").asNumber() < 76) return entry.at("text").asString();
    }
    return "";
}

TEST_F(HubProgramTest, AUserChangesPagesWithAClick) {
    // Where the sidebar's labels are, from a hidden run of the same size.
    ::setenv("KORVEL_HUB_TEXT_DUMP", (root / "hidden.json").c_str(), 1);
    ASSERT_EQ(run({"--hidden", "--capture", (root / "hidden.png").string()}).exitCode, 0);
    const korvel::Json hidden = korvel::Json::parse(readText(root / "hidden.json"));
    EXPECT_EQ(shownTitle(hidden), "Projects");
    // -1 stands for "not found", which the assertion after the loop catches before any click is
    // made.
    double installsX = -1, installsY = -1;
    for (const korvel::Json& entry : hidden.asArray()) {
        if (entry.at("text").asString() == "Installs") {
            // The click goes to the middle of the label's box: with the box 55, 126, 118, 38 of
            // the fresh texts that is 114, 145.
            installsX = entry.at("x").asNumber() + entry.at("w").asNumber() / 2;
            installsY = entry.at("y").asNumber() + entry.at("h").asNumber() / 2;
        }
    }
    ASSERT_GE(installsX, 0);

    const struct {
        std::string action;
        const char* title;
    } cases[] = {
        {"mousemove --window %ID% " + std::to_string(static_cast<int>(installsX)) + " " +
             std::to_string(static_cast<int>(installsY)) + " click 1",
         "Installs"},
    };
    for (const auto& c : cases) {
        // Without a capture the dump holds the last frame drawn before exit.
        const std::filesystem::path dump = root / (std::string(c.title) + ".json");
        ::setenv("KORVEL_HUB_TEXT_DUMP", dump.c_str(), 1);
        HubProcess hub({}, root / "hub.err", false);
        std::string id;
        // At most 300 tries with 100 ms of sleep each, so at least 30 seconds pass before the
        // search gives up.
        for (int tries = 0; id.empty() && tries < 300; ++tries) {
            std::this_thread::sleep_for(100ms);
            id = displayOutput("xdotool search --onlyvisible --name '^Korvel Hub$'");
        }
        ASSERT_FALSE(id.empty()) << readText(root / "hub.err");
        id = id.substr(0, id.find('\n'));
        std::this_thread::sleep_for(500ms);
        std::string action = c.action;
        // The window's id is known only once the hub runs, so the action carries a four-character
        // placeholder. Each action must contain it: replace throws when find returns npos.
        action.replace(action.find("%ID%"), 4, id);
        displayOutput("xdotool " + action);
        // The next frames take the input; the dump keeps the last one drawn before exit.
        std::this_thread::sleep_for(3000ms);
        hub.signal(SIGTERM);
        ASSERT_EQ(hub.wait(), 0) << readText(root / "hub.err");
        // The dump is read only after wait has returned, when the hub can no longer write to it.
        EXPECT_EQ(shownTitle(korvel::Json::parse(readText(dump))), c.title) << c.action;
    }
}

}  // namespace
}  // namespace hub::testing

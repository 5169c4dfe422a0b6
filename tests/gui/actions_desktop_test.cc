// The shown KorvelHub's project actions under a mouse and a keyboard from outside the process:
// a right-click on a tile opens the project menu, whose "Play" starts the player and whose
// "Show in file manager" hands the folder to the desktop, and Ctrl+N makes a new project.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/gui/keys_desktop.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/fake_xdg_open.h"
#include "tests/support/project_folder.h"

namespace hub::testing {
namespace {

using namespace std::chrono_literals;

// The one tile of a 1160-unit window: three 290.67-unit columns from 224, the first row at 132,
// 224 units high. Its menu hangs 5 units under it, right-aligned to it, with 6 units of padding
// and rows of 36: "Play", "Open offline", "Show in file manager", "Connect to Cloud…",
// "Manage project".
constexpr int kTileX = 224 + 145, kTileY = 132 + 82;
constexpr int kHoverX = 224 - 3;  // in the hover's panel, 5 units wider than the tile each side
constexpr int kMenuTop = 132 + 224 + 5;
constexpr int kMenuX = 514 - 60;
int menuRowY(int row) { return kMenuTop + 6 + 36 * row + 18; }

class ProjectActionsDesktopTest : public DesktopHubTest {
protected:
    // A ready engine whose programs log their runs, and Orbit pinned to it, known to the hub.
    void SetUp() override {
        DesktopHubTest::SetUp();
        korvel::testing::makeRunnableEngine(engine(), "1.2.0",
                                            korvel::Json{{"log", runsLog().string()},
                                                         {"KorvelEditor", korvel::Json{{"createProject", true}}}});
        Hub setup(root / "program", storage);
        setup.registerRuntime(engine());
        setup.track(korvel::testing::writeProject(orbitFolder(), "Orbit", 3, "1.2.0"), false);
    }

    std::filesystem::path engine() const { return root / "engines" / "1.2.0"; }
    std::filesystem::path runsLog() const { return root / "runs.log"; }
    std::filesystem::path orbitFolder() const { return root / "games" / "Orbit"; }

    std::vector<korvel::testing::EditorRun> runsOf(const std::string& program) const {
        std::vector<korvel::testing::EditorRun> found;
        std::ifstream in(runsLog());
        for (std::string line; std::getline(in, line);) {
            const korvel::Json run = korvel::Json::parse(line);
            if (run.at("program").asString() != program) continue;
            std::vector<std::string> args;
            for (const korvel::Json& arg : run.at("args").asArray()) args.push_back(arg.asString());
            found.emplace_back(std::filesystem::path(run.at("cwd").asString()).filename().string(), args);
        }
        return found;
    }

    // Right-clicks the tile once; whether the menu's panel then covers the page under it.
    bool openTileMenu() {
        click(kTileX, kTileY, 3);
        return eventually([&] { return pixel(kMenuX, menuRowY(0)) != colours.paper; }, 30s);
    }
};

TEST_F(ProjectActionsDesktopTest, ARightClickOnATileOpensTheProjectMenuUnderIt) {
    start(root / "texts.json");
    // The pointer comes to rest on the tile first, which then shows its hover left of the cover.
    xdotool("mousemove --window " + id + " " + std::to_string(kTileX) + " " + std::to_string(kTileY));
    ASSERT_TRUE(eventually([&] { return pixel(kHoverX, kTileY) != colours.paper; }, 30s));
    // Each single click counts, also one that reaches an idle window with nothing else to draw.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        xdotool("click 3");
        ASSERT_TRUE(eventually([&] { return pixel(kMenuX, menuRowY(0)) != colours.paper; }, 30s))
            << readText(root / "hub.err");
        if (round == 4) break;
        xdotool("key Escape");
        ASSERT_TRUE(eventually([&] { return pixel(kMenuX, menuRowY(0)) == colours.paper; }, 30s));
    }
    // Moving off the tile keeps the menu: only a press elsewhere closes it.
    xdotool("mousemove --window " + id + " 900 600");
    const korvel::Json texts = textsAtExit(root / "texts.json");
    const struct {
        const char* label;
        int row;
    } rows[] = {{"Play", 0}, {"Open offline", 1}, {"Show in file manager", 2}, {"Connect to Cloud…", 3}, {"Manage project", 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        bool found = false;
        for (const korvel::Json& entry : texts.asArray()) {
            if (entry.at("text").asString() != row.label) continue;
            found = true;
            const double centre = entry.at("y").asNumber() + entry.at("h").asNumber() / 2;
            EXPECT_NEAR(centre, menuRowY(row.row), 1.0);
            EXPECT_LT(entry.at("x").asNumber(), kMenuX);
        }
        EXPECT_TRUE(found);
    }
    EXPECT_TRUE(runsOf("KorvelPlayer").empty());
    EXPECT_TRUE(runsOf("KorvelEditor").empty());
}

TEST_F(ProjectActionsDesktopTest, PlayFromTheTileMenuStartsThePlayerOnTheProject) {
    start(root / "texts.json");
    ASSERT_TRUE(openTileMenu()) << readText(root / "hub.err");
    click(kMenuX, menuRowY(0), 1);
    ASSERT_TRUE(eventually([&] { return !runsOf("KorvelPlayer").empty(); }, 60s)) << readText(root / "hub.err");
    const auto played = runsOf("KorvelPlayer");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, "1.2.0");
    EXPECT_EQ(played[0].second, (std::vector<std::string>{"--project", (orbitFolder() / "Game.korvelproj").string()}));
    EXPECT_TRUE(runsOf("KorvelEditor").empty());
    textsAtExit(root / "texts.json");
}

TEST_F(ProjectActionsDesktopTest, ShowInFileManagerHandsTheProjectsFolderToTheDesktop) {
    const korvel::testing::FakeXdgOpen xdgOpen(root / "xdg");
    start(root / "texts.json");
    ASSERT_TRUE(openTileMenu()) << readText(root / "hub.err");
    click(kMenuX, menuRowY(2), 1);
    ASSERT_TRUE(eventually([&] { return !xdgOpen.calls().empty(); }, 60s)) << readText(root / "hub.err");
    const auto calls = xdgOpen.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{orbitFolder().string()});
    textsAtExit(root / "texts.json");
}

TEST_F(ProjectActionsDesktopTest, CtrlNWithANewFolderNameCreatesTheProjectAndOpensIt) {
    const std::filesystem::path nova = root / "games" / "Nova";
    zenity->answers({{0, nova.string() + "\n"}});
    start(root / "texts.json");
    // Keys of a frame the window has not read yet are lost: pressed again until the picker asks.
    ASSERT_TRUE(eventually(
        [&] {
            xdotool("key --clearmodifiers ctrl+n");
            return eventually([&] { return !zenity->calls().empty(); }, 5s);
        },
        60s))
        << readText(root / "hub.err");
    ASSERT_TRUE(eventually([&] { return runsOf("KorvelEditor").size() >= 2; }, 60s)) << readText(root / "hub.err");
    const auto edited = runsOf("KorvelEditor");
    EXPECT_EQ(edited[0].second, (std::vector<std::string>{"--init-project", nova.string()}));
    EXPECT_EQ(edited[1].second, (std::vector<std::string>{"--project", (nova / "Game.korvelproj").string()}));
    EXPECT_TRUE(std::filesystem::exists(nova / "Game.korvelproj"));
    const auto asked = zenity->calls();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(std::find(asked[0].arguments.begin(), asked[0].arguments.end(),
                        "--title=New project — name the new folder"),
              asked[0].arguments.end());
    // The new project is listed beside the old one.
    const korvel::Json texts = textsAtExit(root / "texts.json");
    bool listed = false;
    for (const korvel::Json& entry : texts.asArray()) listed = listed || entry.at("text").asString() == "Nova";
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace hub::testing

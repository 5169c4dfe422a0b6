// The built KorvelHub lists the storage folder's projects as grid tiles, or as rows with --list,
// in its captured frame, read back through the text dump.
#include <string>

#include "core/json.h"
#include "render/image/image.h"
#include "tests/gui/hub_program.h"
#include "tests/support/project_folder.h"

namespace hub::testing {
namespace {

// Where the dump drew the text, if it did.
struct Placed {
    bool found = false;
    double x = 0, y = 0;
};
Placed placed(const korvel::Json& dump, const std::string& text) {
    for (const korvel::Json& entry : dump.asArray()) {
        if (entry.at("text").asString() == text) return {true, entry.at("x").asNumber(), entry.at("y").asNumber()};
    }
    return {};
}

TEST_F(HubProgramTest, TheCapturedFrameListsTheProjectsAsTilesOrRows) {
    Hub setup(root / "program", storage);
    const std::filesystem::path orbit = korvel::testing::writeProject(root / "games" / "orbit", "Orbit", 3, "1.4.0");
    const std::filesystem::path comet = korvel::testing::writeProject(root / "games" / "comet", "Comet");
    setup.track(orbit, false);
    setup.track(comet, false);
    setup.setProjectView(ProjectView{true, true});

    const struct {
        bool list;
        double nameX, firstY, secondX, secondY;
        bool folders;
    } cases[] = {
        // Grid at 1160: three 290.67-unit columns from 224, names under 164-unit covers.
        {false, 226, 303, 226 + 306.6666, 303, false},
        // List: rows of 78 units, names 112 units in, the folder under each name.
        {true, 336, 147, 336, 225, true},
    };
    for (const auto& c : cases) {
        const std::filesystem::path dump = root / (c.list ? "list.json" : "grid.json");
        ::setenv("KORVEL_HUB_TEXT_DUMP", dump.c_str(), 1);
        std::vector<std::string> arguments{"--hidden", "--frames", "2", "--capture", (root / "shot.png").string()};
        if (c.list) arguments.push_back("--list");
        const Run result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(korvel::loadImage(root / "shot.png").width, 1160);
        const korvel::Json texts = korvel::Json::parse(readText(dump));
        // By name: Comet before Orbit.
        const Placed first = placed(texts, "Comet"), second = placed(texts, "Orbit");
        ASSERT_TRUE(first.found) << c.list;
        ASSERT_TRUE(second.found) << c.list;
        EXPECT_NEAR(first.x, c.nameX, 0.01) << c.list;
        EXPECT_NEAR(first.y, c.firstY, 0.01) << c.list;
        EXPECT_NEAR(second.x, c.secondX, 0.01) << c.list;
        EXPECT_NEAR(second.y, c.secondY, 0.01) << c.list;
        EXPECT_TRUE(placed(texts, "1.4.0 missing").found) << c.list;
        EXPECT_TRUE(placed(texts, "No engine").found) << c.list;
        EXPECT_EQ(placed(texts, (root / "games" / "orbit").string()).found, c.folders) << c.list;
        EXPECT_TRUE(placed(texts, "Search projects").found) << c.list;
    }
}

}  // namespace
}  // namespace hub::testing

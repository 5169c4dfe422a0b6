// The built KorvelHub shows a project's cover on its tile: the local cover first, the project
// cover once the project prefers it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/hub.h"
#include "render/image/image.h"
#include "tests/gui/covers_fixture.h"
#include "tests/gui/hub_program.h"

namespace hub::testing {
namespace {

// How many pixels of the capture have exactly the colour.
int pixelsOf(const korvel::Image& shot, Rgba colour) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        if (shot.rgba[i] == colour[0] && shot.rgba[i + 1] == colour[1] && shot.rgba[i + 2] == colour[2]) ++count;
    }
    return count;
}

TEST_F(HubProgramTest, ATileShowsTheLocalCoverUntilTheProjectCoverIsPreferred) {
    const std::filesystem::path folder = root / "orbit";
    const std::filesystem::path manifest = korvel::testing::writeProject(folder, "Orbit");
    korvel::testing::writeFile(folder / ".korvel" / "Cover.png", solidPng(480, 270, kRed));
    korvel::testing::writeFile(folder / "Cover.png", solidPng(480, 270, kBlue));
    Hub(root / "program", storage).track(manifest, false);
    const std::vector<std::string> capture{"--hidden", "--frames", "2", "--capture", (root / "shot.png").string()};
    // A tile's cover is some thousands of pixels, far more than any other use of pure red or blue.
    constexpr int kTile = 4000;

    Run result = run(capture);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    korvel::Image shot = korvel::loadImage(root / "shot.png");
    EXPECT_GT(pixelsOf(shot, kRed), kTile);
    EXPECT_EQ(pixelsOf(shot, kBlue), 0);

    Hub(root / "program", storage).preferProjectCover(manifest, true);
    result = run(capture);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    shot = korvel::loadImage(root / "shot.png");
    EXPECT_EQ(pixelsOf(shot, kRed), 0);
    EXPECT_GT(pixelsOf(shot, kBlue), kTile);
}

}  // namespace
}  // namespace hub::testing

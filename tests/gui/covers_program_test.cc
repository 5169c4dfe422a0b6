// The built KorvelHub shows a project's cover on its tile: the local cover first, the project
// cover once the project prefers it, and the editor's rendering for a project with no cover file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/hub.h"
#include "core/json.h"
#include "platform/names.h"
#include "render/image/image.h"
#include "tests/gui/covers_fixture.h"
#include "tests/gui/hub_program.h"
#include "tests/support/engine_folder.h"
// Last: it brings in Xlib, whose macros would rename the names above.
#include "tests/gui/keys_desktop.h"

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

// How many pixels of the shown window have exactly the colour.
int windowPixelsOf(Display* display, const std::string& id, Rgba colour) {
    const ::Window window = std::stoul(id);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return 0;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long wanted = static_cast<unsigned long>(colour[0]) << 16 |
                                 static_cast<unsigned long>(colour[1]) << 8 | static_cast<unsigned long>(colour[2]);
    int count = 0;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            if ((XGetPixel(image, x, y) & 0xFFFFFF) == wanted) ++count;
        }
    }
    XDestroyImage(image);
    return count;
}

// The render runs beside the frames, so the shown window is watched until the editor's answer
// is on the tile rather than a fixed number of frames captured.
TEST_F(DesktopHubTest, ATileWithoutACoverFileShowsTheEditorsRendering) {
    const std::filesystem::path folder = root / "orbit";
    const std::filesystem::path manifest = korvel::testing::writeProject(folder, "Orbit");
    const std::filesystem::path engine = root / "engine";
    const std::filesystem::path green = root / "green.png";
    korvel::testing::writeFile(green, solidPng(480, 270, kGreen));
    korvel::testing::makeReadyEngine(engine,
                                     korvel::Json{{"version", "1.0.0"}, {"channel", "stable"}, {"projectCover", true}});
    korvel::testing::makeEngineFolder(engine, {korvel::names::Program::Editor},
                                      korvel::Json{{"log", (root / "editor.log").string()},
                                                   {"KorvelEditor", korvel::Json{{"stdoutFile", green.string()}}}});
    Hub program(root / "program", storage);
    program.registerRuntime(engine);
    program.track(manifest, false);
    constexpr int kTile = 4000;

    start(root / "texts.json");
    EXPECT_TRUE(eventually([&] { return windowPixelsOf(display, id, kGreen) > kTile; }, std::chrono::seconds(30)))
        << readText(root / "hub.err");

    std::vector<korvel::Json> runs;
    std::ifstream log(root / "editor.log");
    for (std::string line; std::getline(log, line);) runs.push_back(korvel::Json::parse(line));
    ASSERT_EQ(runs.size(), 1u);
    std::vector<std::string> args;
    for (const korvel::Json& arg : runs[0].at("args").asArray()) args.push_back(arg.asString());
    EXPECT_EQ(args, (std::vector<std::string>{"--project-cover", manifest.string()}));
}

}  // namespace
}  // namespace hub::testing

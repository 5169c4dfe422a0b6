// The shown KorvelHub signing in to the fake Cloud server by a click on its account block: the
// two desktop dialogs, the account in the window, the fake editor rendering the local draft's
// cover with its Cloud identity, and a password that never reaches an argument list, an
// environment or the hub's output.
#include <algorithm>
#include <vector>

#include "core/hub.h"
#include "platform/names.h"
#include "tests/gui/covers_fixture.h"
#include "tests/gui/keys_desktop.h"
#include "tests/support/base64_text.h"
#include "tests/support/editor_runs.h"
#include "tests/support/engine_folder.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/png_image.h"

namespace hub::testing {
namespace {

using namespace std::chrono_literals;
using korvel::Json;

// Runs the real window against a fake server, a fake zenity and a fake editor, and signs in with
// one click. Engine, project, dialog answers and environment are all prepared before the program
// starts. The test then waits for two outside signs of success, the avatar's pixel and an editor
// run that carries an id, before it ends the program and reads its texts. Last, it searches the
// recorded dialog calls and the output for the password.
constexpr const char* kPassword = "hunter-7Qz!pw";
constexpr const char* kComet = "0123abcd-4567-89ef-0123-456789abcdef";
// The red channel sits in the lowest byte and alpha in the highest, so this is the same colour as
// the avatar's 255, 0, 0, 255 pixels.
constexpr std::uint32_t kAvatarRed = 0xFF0000FFu;

// Matches an entry's whole text, so a longer label that merely contains the words does not count.
bool shows(const Json& dump, const std::string& text) {
    for (const Json& entry : dump.asArray()) {
        if (entry.at("text").asString() == text) return true;
    }
    return false;
}

TEST_F(DesktopHubTest, AClickOnTheAccountBlockSignsInThroughTheDialogsWithoutLeakingThePassword) {
    const std::vector<unsigned char> red = [] {
        std::vector<unsigned char> pixels;
        // Four bytes per pixel make 96 * 96 * 4 = 36864 bytes, the size that pngOf needs for the
        // width and height given below.
        for (int i = 0; i < 96 * 96; ++i) pixels.insert(pixels.end(), {255, 0, 0, 255});
        return pixels;
    }();
    const Json user{{"login", "ada"},
                    {"password", kPassword},
                    {"id", "00000000-0000-4000-8000-00000000ada0"},
                    {"email", "ada@example.com"},
                    {"username", "ada"},
                    {"displayName", "Ada Lovelace"},
                    {"avatar", korvel::testing::base64Of(korvel::testing::pngOf(red, 96, 96))}};
    const Json project = korvel::testing::draftProjectRecord(kComet, "Comet Garden", "owner", 4, "1.0.0");
    korvel::testing::FakeCloud cloud(root / "cloud", nullptr, {},
                                     Json{{"users", Json::Array{user}}, {"projects", Json::Array{project}}});
    // The author's local draft, whose cover the engine's editor renders.
    const std::filesystem::path engine = root / "engine";
    korvel::testing::writeFile(root / "green.png", solidPng(480, 270, kGreen));
    korvel::testing::makeReadyEngine(engine, Json{{"version", "1.0.0"}, {"channel", "stable"}, {"projectCover", true}});
    korvel::testing::makeEngineFolder(
        engine, {korvel::names::Program::Editor},
        Json{{"log", (root / "editor.log").string()}, {"KorvelEditor", Json{{"stdoutFile", (root / "green.png").string()}}}});
    const std::filesystem::path manifest = korvel::testing::writeProject(root / "comet", "Comet Garden", 3, "1.0.0");
    // The marker's revision, 4, equals the server record's, and it comes back in the editor's
    // argument list at the end.
    korvel::testing::writeMarker(root / "comet", korvel::testing::cloudMarker(kComet, 4, 0, false, cloud.origin()));
    Hub program(root / "program", storage);
    // Engine and project are recorded through a separate hub on the fixture's storage, before the
    // program is started.
    program.registerRuntime(engine);
    program.track(manifest, false);
    // Answers are used in order, the login for the first dialog and the password for the second.
    // Each has an exit status of 0 and ends in a newline, as zenity prints its input.
    zenity->answers({{0, "ada\n"}, {0, std::string(kPassword) + "\n"}});
    ::setenv("KORVEL_CLOUD_URL", cloud.origin().c_str(), 1);
    // A child process gets its environment when it starts, so the server's address has to be set
    // before this call.
    start(root / "texts.json");

    click(96, 699, 1);
    // Takes the pointer off the account block, so that it does not rest on the part of the window
    // whose pixel is read next.
    xdotool("mousemove --window " + id + " 600 400");
    // The avatar takes the place of the person icon once the account is shown.
    ASSERT_TRUE(eventually([&] { return pixel(33, 699) == kAvatarRed; }, 60s)) << readText(root / "hub.err");
    // The account's draft may now be rendered as the Cloud project it is.
    ASSERT_TRUE(eventually([&] { return readText(root / "editor.log").find("\"--id\"") != std::string::npos; }, 60s));
    // The texts are read once the program has ended, which is why the avatar and the render are
    // awaited first.
    const Json texts = textsAtExit(root / "texts.json");
    EXPECT_TRUE(shows(texts, "Ada Lovelace"));
    EXPECT_TRUE(shows(texts, "@ada"));
    EXPECT_TRUE(shows(texts, "Comet Garden"));
    EXPECT_FALSE(shows(texts, "Sign in"));

    const std::vector<korvel::testing::FakeCall> calls = zenity->calls();
    // Exactly two dialogs are expected. The password one carries a bare --password flag, which
    // only asks zenity for a hidden entry and holds no secret itself.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(std::find(calls[0].arguments.begin(), calls[0].arguments.end(), "--entry"), calls[0].arguments.end());
    EXPECT_NE(std::find(calls[1].arguments.begin(), calls[1].arguments.end(), "--password"), calls[1].arguments.end());
    for (const korvel::testing::FakeCall& call : calls) {
        // The search is for a substring, so a password joined to a flag or to other text would be
        // found too.
        for (const std::string& argument : call.arguments) EXPECT_EQ(argument.find(kPassword), std::string::npos);
        for (const auto& [name, value] : call.environment) EXPECT_EQ(value.find(kPassword), std::string::npos) << name;
    }
    // The program's error output and the fake dialog's own log are searched as well, since the
    // calls above cover only arguments and environments.
    EXPECT_EQ(readText(root / "hub.err").find(kPassword), std::string::npos);
    EXPECT_EQ(readText(root / "zenity" / "fake-zenity.log").find(kPassword), std::string::npos);
    bool withIdentity = false;
    for (const auto& [folder, args] : korvel::testing::editorRuns(root / "editor.log")) {
        // The whole argument list is compared, order included. One matching run is enough, as a
        // cover may also have been rendered before the account was known.
        withIdentity = withIdentity || args == std::vector<std::string>{"--project-cover", manifest.string(), "--id",
                                                                          kComet, "--origin", cloud.origin(),
                                                                          "--revision", "4"};
    }
    EXPECT_TRUE(withIdentity);
    std::vector<std::string> targets;
    for (const Json& request : cloud.requests()) targets.push_back(request.at("target").asString());
    // The login request shows that the name on screen came from signing in to the server.
    EXPECT_NE(std::find(targets.begin(), targets.end(), "/api/v1/auth/login"), targets.end());
}

}  // namespace
}  // namespace hub::testing

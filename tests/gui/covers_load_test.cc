// Covers loaded off the UI thread: the editor's preview file, the editor's own rendering run in
// a job, and Cloud cover blobs checked against their record.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/sha256.h"
#include "gui/view.h"
#include "platform/names.h"
#include "tests/gui/covers_fixture.h"
#include "tests/support/engine_folder.h"
#include "tests/support/fake_cloud.h"
#include "tests/support/thread_count.h"

namespace hub::testing {
namespace {

namespace fs = std::filesystem;
using korvel::Json;
using korvel::testing::writeFile;

// Whether the process runs; a zombie has ended.
bool alive(int pid) {
    // If the file cannot be opened, because the process is gone, the text stays empty and the
    // search below finds no bracket, so the answer is false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in brackets and may itself hold spaces or a closing bracket, so the
    // last one is taken. In "42 (a) b) S 1" the state letter S is two characters after it.
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// True once the process has ended, waiting for the kernel to finish a kill already sent.
bool endsSoon(int pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (alive(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more after the loop, so that a process that ends right at the deadline still
    // counts as ended.
    return !alive(pid);
}

class CoverLoadTest : public CoverTest {
protected:
    void SetUp() override {
        CoverTest::SetUp();
        orbit = projectIn(root / "Orbit");
    }

    // An engine that can render covers, whose editor does what the behaviour says.
    Runtime engine(const Json& editor) {
        // The folder is the same for each call, so a test that calls this repeatedly changes what
        // the one editor does. The cover support is stated twice: in the folder's JSON, for a test
        // that registers the folder with the hub, and in the returned Runtime, for tests that pass
        // it on directly.
        const fs::path folder = root / "engine";
        korvel::testing::makeReadyEngine(folder, Json{{"version", "1.0.0"}, {"channel", "stable"}, {"projectCover", true}});
        korvel::testing::makeEngineFolder(folder, {korvel::names::Program::Editor},
                                          Json{{"log", editorLog().string()}, {"KorvelEditor", editor}});
        Runtime runtime;
        runtime.bin = folder;
        runtime.version = "1.0.0";
        runtime.ready = true;
        runtime.projectCover = true;
        return runtime;
    }

    fs::path editorLog() const { return root / "editor.log"; }

    // One JSON value per line. With no log file the list is empty, which the tests read as an
    // editor that was never started.
    std::vector<Json> editorRuns() const {
        std::vector<Json> runs;
        std::ifstream in(editorLog());
        for (std::string line; std::getline(in, line);) runs.push_back(Json::parse(line));
        return runs;
    }

    // The line the editor logs for the child it started, once it is there.
    int editorChild() const {
        // Polls for up to 20 seconds, since the editor starts beside the test. Log lines without a
        // "child" entry are passed over, and -1 means that none came in time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const Json& run : editorRuns()) {
                if (run.contains("child")) return static_cast<int>(run.at("child").asInt());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    // A preview file of the header and the picture, written at the given time.
    void writePreview(const std::string& bytes, std::int64_t seconds) {
        // The ASSERT macros need a function that returns void. A failure here leaves only this
        // helper, and the test's own body goes on.
        const fs::path preview = previewPath(orbit.file);
        ASSERT_FALSE(preview.empty());
        writeFile(preview, bytes);
        // Set after the write, which would otherwise leave the present time on the file. Whole
        // seconds with no nanoseconds let a preview match versionAt for the same second exactly.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, preview.c_str(), times, 0), 0);
    }

    std::string greenPng() {
        const fs::path file = root / "green.png";
        writeFile(file, solidPng(480, 270, kGreen));
        return file.string();
    }

    Project orbit;
};

// Ten million units a second makes a unit 100 ns, counted from 1601. versionAt(2000) is
// 20000000000 + 116444736000000000 = 116444756000000000.
constexpr std::int64_t kSecondsUnits = 10000000;
constexpr std::int64_t kFrom1601 = 116444736000000000;
// The project's version of a time in seconds since 1970.
std::int64_t versionAt(std::int64_t seconds) { return seconds * kSecondsUnits + kFrom1601; }

// The preview and the project have the same time, the boundary at which a preview still counts.
// The editor would exit with 3 and give no picture, so blue can come only from the preview. The 64
// header bytes are mere filler.
TEST_F(CoverLoadTest, APreviewAtLeastAsNewAsTheProjectIsShownWithoutTheEditor) {
    const Runtime editor = engine(Json{{"exit", 3}});
    writePreview(std::string(64, 'h') + solidPng(480, 270, kBlue), 2000000000);
    EXPECT_EQ(firstPixel(renderProjectCover(orbit, {editor}, versionAt(2000000000), false, {})), kBlue);
    EXPECT_TRUE(editorRuns().empty());
}

TEST_F(CoverLoadTest, UnusablePreviewsLeaveNothingWhenNoInstallationRenders) {
    struct Case {
        const char* why;
        std::string bytes;
        std::int64_t written;
    };
    // A good picture after a full header, so that in the "older" case nothing but the time, one
    // second too early, can rule it out.
    const std::string picture = std::string(64, 'h') + solidPng(480, 270, kBlue);
    const Case cases[] = {
        {"63 bytes", std::string(63, 'h'), 2000000000},
        {"a header alone", std::string(64, 'h'), 2000000000},
        {"no picture after the header", std::string(64, 'h') + "not a picture", 2000000000},
        {"older than the project", picture, 1999999999},
        {"larger than the decode budget", std::string(64, 'h') + solidPng(2400, 2000, kBlue), 2000000000},
    };
    // This editor would print a green picture if it were started. Only the cleared flag keeps it
    // out, so an empty result shows that neither the preview nor the editor was used.
    Runtime cannot = engine(Json{{"stdoutFile", greenPng()}});
    cannot.projectCover = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case overwrites the preview of the same project.
        writePreview(c.bytes, c.written);
        EXPECT_TRUE(renderProjectCover(orbit, {cannot}, versionAt(2000000000), false, {}).rgba.empty());
    }
    EXPECT_TRUE(editorRuns().empty());
}

// The preview is blue and dated 1000 seconds against the project's 2000, so green proves that the
// picture came from the editor.
TEST_F(CoverLoadTest, AStalePreviewLeadsToTheEditorsRendering) {
    const Runtime editor = engine(Json{{"stdoutFile", greenPng()}});
    writePreview(std::string(64, 'h') + solidPng(480, 270, kBlue), 1000);
    // These three values must come back in the editor's arguments as --id, --origin and
    // --revision, in that order after the project file.
    orbit.cloudId = korvel::testing::kCloudId;
    orbit.endpoint = "https://cloud.example.test";
    orbit.revision = 4;
    EXPECT_EQ(firstPixel(renderProjectCover(orbit, {editor}, versionAt(2000), true, {})), kGreen);
    const std::vector<Json> runs = editorRuns();
    ASSERT_EQ(runs.size(), 1u);
    std::vector<std::string> args;
    for (const Json& arg : runs[0].at("args").asArray()) args.push_back(arg.asString());
    EXPECT_EQ(args, (std::vector<std::string>{"--project-cover", orbit.file.string(), "--id", korvel::testing::kCloudId,
                                              "--origin", "https://cloud.example.test", "--revision", "4"}));
}

// No preview is written here, so the editor is the only source. The first case prints a good
// picture and is refused for its exit code alone; the last prints 1048577 bytes, one more than 1
// MiB.
TEST_F(CoverLoadTest, EditorFailuresGiveNoCover) {
    struct Case {
        const char* why;
        Json editor;
    };
    const Case cases[] = {
        {"a failing exit", Json{{"stdoutFile", greenPng()}, {"exit", 1}}},
        {"no picture", Json{{"stdout", "rendered"}}},
        {"more than 1 MiB", Json{{"stdout", std::string(1024 * 1024 + 1, 'x')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(renderProjectCover(orbit, {engine(c.editor)}, versionAt(2000), false, {}).rgba.empty());
    }
}

TEST_F(CoverLoadTest, AHungEditorIsEndedWithItsChildrenAtTheLimit) {
    const Runtime editor = engine(Json{{"sleepMs", 600000}, {"childSleepMs", 600000}});
    korvel::LaunchCommand command{editor.bin / "KorvelEditor", editor.bin, {"--project-cover", orbit.file.string()}};
    int child = -1;
    // runCoverEditor blocks until the limit of 1500 ms, so the child's process id has to be read
    // from the log by another thread meanwhile.
    std::thread watch([&] { child = editorChild(); });
    try {
        runCoverEditor(command, EditorLimits{nullptr, 1500});
        ADD_FAILURE() << "the hung editor gave an answer";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The editor did not render the project cover in time.");
    }
    // Joined before child is read, since the thread writes it, and because destroying a joinable
    // std::thread ends the whole program.
    watch.join();
    ASSERT_GT(child, 0) << "the editor started no child";
    // The child would sleep for ten minutes by itself, so its end within endsSoon's ten seconds
    // means that it was killed with the editor.
    EXPECT_TRUE(endsSoon(child));
}

TEST_F(CoverLoadTest, DestroyingTheViewMidRenderLeavesNoThreadAndNoChild) {
    const fs::path folder = root / "engine";
    // The returned Runtime is not needed: the hub reads the folder when it is registered, and the
    // view must then list it as able to render covers.
    engine(Json{{"sleepMs", 600000}, {"childSleepMs", 600000}});
    hub->registerRuntime(folder);
    const Project& listed = listedProject("Quiet");
    ASSERT_EQ(view->installs.size(), 1u);
    ASSERT_TRUE(view->installs[0].projectCover);
    // Counted after the set-up but before the first paint, because painting the cover is what
    // starts the load.
    const int threads = korvel::testing::threadCount();
    coverColour(listed);
    ASSERT_TRUE(view->projectCoverLoad.image.valid());
    const int child = editorChild();
    ASSERT_GT(child, 0) << "the editor did not start";
    // Destroyed while the editor still sleeps. Waiting for the child's log line first makes sure
    // that there is a running process tree to end.
    view.reset();
    EXPECT_EQ(korvel::testing::threadCountOnceSettled(threads), threads);
    EXPECT_TRUE(endsSoon(child));
}

// The fake Cloud server holds the blob under its SHA-256; the record names size and hash.
class CloudCoverTest : public CoverLoadTest {
protected:
    void SetUp() override {
        CoverLoadTest::SetUp();
        png = solidPng(960, 540, kBlue);
        writeFile(root / "blob.png", png);
        // Another valid picture, served below under a hash that is not its own, so that only a
        // check of the received bytes can tell.
        wrong = solidPng(960, 540, kGreen);
        writeFile(root / "wrong.png", wrong);
        const Json state{{"projects", Json::Array{Json{{"id", korvel::testing::kCloudId}, {"name", "Orbit"}}}},
                         {"tokens", Json{{kToken, "ada"}}},
                         {"blobs", Json{{korvel::sha256Hex(png), (root / "blob.png").string()},
                                        {std::string(64, 'a'), (root / "wrong.png").string()}}}};
        // Built here rather than with the fixture, since its state needs the hashes and paths of
        // the files just written.
        cloud.emplace(root / "cloud", nullptr, korvel::testing::CloudRules{}, state);
        ::setenv("KORVEL_CLOUD_URL", cloud->origin().c_str(), 1);
        ::setenv("KORVEL_CLOUD_TOKEN", kToken, 1);
    }
    void TearDown() override {
        ::unsetenv("KORVEL_CLOUD_TOKEN");
        CoverLoadTest::TearDown();
    }

    std::size_t blobRequests() const {
        std::size_t count = 0;
        for (const Json& request : cloud->requests()) {
            if (request.at("target").asString().find("/blobs/") != std::string::npos) ++count;
        }
        return count;
    }

    static constexpr const char* kToken = "cover-token.AZaz09";
    std::string png, wrong;
    std::optional<korvel::testing::FakeCloud> cloud;
};

// Each refused case breaks one thing. The first has the right size but a hash the bytes do not
// have, the next two have the right hash and a size one byte off, and the last names a hash the
// server does not hold. All give an empty picture rather than an exception.
TEST_F(CloudCoverTest, OnlyABlobOfTheRecordsSizeAndHashIsShown) {
    const auto size = [](const std::string& bytes) { return static_cast<std::int64_t>(bytes.size()); };
    EXPECT_EQ(firstPixel(fetchCloudCover(cloud->origin(), korvel::testing::kCloudId, korvel::sha256Hex(png), size(png))),
              kBlue);
    struct Case {
        const char* why;
        std::string sha;
        std::int64_t size;
    };
    const Case cases[] = {
        {"bytes of another hash", std::string(64, 'a'), size(wrong)},
        {"a shorter record", korvel::sha256Hex(png), size(png) - 1},
        {"a longer record", korvel::sha256Hex(png), size(png) + 1},
        {"no such blob", std::string(64, 'b'), size(png)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(fetchCloudCover(cloud->origin(), korvel::testing::kCloudId, c.sha, c.size).rgba.empty());
    }
}

TEST_F(CloudCoverTest, AWrongBlobLeavesThePlaceholderAndIsNotFetchedAgain) {
    view->reload();
    view->profile.email = "ada@example.com";
    view->profile.server = view->server;
    CloudProject record;
    record.name = "Orbit";
    record.role = "owner";
    record.revision = 3;
    record.coverSha256 = std::string(64, 'a');
    // The true size of the green picture, so that only its hash can rule it out.
    record.coverSize = static_cast<std::int64_t>(wrong.size());
    view->profile.projects[korvel::testing::kCloudId] = record;
    relinkProjects(view->profile, view->projects);
    // A reference into the view's own list, which must not be rebuilt while the test still uses
    // it.
    const Project& cloudOnly = project("Orbit");
    ASSERT_TRUE(cloudOnly.file.empty());
    // This first paint does two things: it gives the placeholder's colour near the top left
    // corner, at 109.6, 105.4, and it starts the fetch.
    const Rgba placeholder = coverColour(cloudOnly, 0.02f, 0.02f);
    // Waits for the load and lets the view take its result. The bound of 50 keeps the test from
    // looping forever if a load is started again each time.
    for (int frame = 0; frame < 50 && view->cloudCoverLoads[0].image.valid(); ++frame) {
        view->cloudCoverLoads[0].image.wait();
        view->pollCloudCovers();
    }
    // Each paint is a chance to fetch again. Idle loads and a single blob request in the server's
    // log show that the failure was remembered.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(coverColour(cloudOnly, 0.02f, 0.02f), placeholder);
    EXPECT_FALSE(view->cloudCoverLoads[0].image.valid());
    EXPECT_FALSE(view->cloudCoverLoads[1].image.valid());
    EXPECT_EQ(blobRequests(), 1u);
}

}  // namespace
}  // namespace hub::testing

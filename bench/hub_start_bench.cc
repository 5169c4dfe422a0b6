// KorvelHub as a user meets it on lavapipe under a private Xvfb, with an empty storage folder:
// a hidden run with a screenshot from exec to exit, a visible run to its first presented frame
// (its --capture file appearing), each the median of 5; then ten idle seconds of an open window:
// its CPU time (user and system, every thread) and, in a second run under gdb, how many frames
// it drew. Run by hand: build/bench/hub_start_bench.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/lavapipe_driver.h"
#include "bench/timed_child.h"
#include "tests/render/ui/test_fonts.h"
#include "tests/support/private_x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kHub = fs::path(KORVEL_PROGRAMS_DIR) / "KorvelHub";

pid_t spawn(std::vector<std::string> words) { return korvel::bench::spawnChild(std::move(words), {}, true); }

void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// User plus system time of the process and all its threads, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Frames drawn by the running hub over the time: gdb counts the renderer's frame calls.
int framesDrawn(pid_t pid, const fs::path& folder, std::chrono::seconds time) {
    std::ofstream(folder / "count.gdb") << "set pagination off\nbreak korvel::Renderer::frame\ncommands\nsilent\n"
                                           "continue\nend\ncontinue\ninfo breakpoints\ndetach\nquit\n";
    const std::string out = (folder / "gdb.out").string();
    const pid_t gdb = spawn({"sh", "-c",
                             "exec gdb -q -batch -p " + std::to_string(pid) + " -x " + (folder / "count.gdb").string() +
                                 " > " + out + " 2>&1"});
    std::this_thread::sleep_for(2s);  // attaching and reading symbols
    std::this_thread::sleep_for(time);
    ::kill(gdb, SIGINT);
    ::waitpid(gdb, nullptr, 0);
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find("already hit ");
        if (at != std::string::npos) return std::stoi(line.substr(at + 12));
    }
    return -1;
}

}  // namespace

int main() {
    const fs::path root = fs::temp_directory_path() / ("korvel-hub-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "hub");
    const korvel::testing::PrivateXServer x;
    if (x.name().empty() || !korvel::bench::useLavapipe()) {
        std::fprintf(stderr, "Needs Xvfb and lavapipe.\n");
        return 1;
    }
    korvel::testing::useOnlyFonts(root);
    ::setenv("KORVEL_HUB_HOME", (root / "hub").c_str(), 1);
    ::setenv("KORVEL_CLOUD_URL", "http://127.0.0.1:9", 1);

    std::vector<double> hidden, visible;
    for (int run = 0; run < 5; ++run) {
        hidden.push_back(korvel::bench::runTimedChild({kHub.string(), "--hidden", "--capture", (root / "h.png").string()})
                             .seconds);
        const fs::path shot = root / ("v" + std::to_string(run) + ".png");
        const auto start = std::chrono::steady_clock::now();
        const pid_t hub = spawn({kHub.string(), "--capture", shot.string()});
        while (!fs::exists(shot)) std::this_thread::sleep_for(1ms);
        visible.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        stop(hub);
    }
    std::printf("hidden --capture, exec to exit: median %.3f s (runs:", median(hidden));
    for (double s : hidden) std::printf(" %.3f", s);
    std::printf(")\nvisible, exec to first presented frame: median %.3f s (runs:", median(visible));
    for (double s : visible) std::printf(" %.3f", s);
    std::printf(")\n");

    pid_t hub = spawn({kHub.string()});
    std::this_thread::sleep_for(3s);
    const double before = cpuSeconds(hub);
    std::this_thread::sleep_for(10s);
    std::printf("idle 10 s: %.3f s of CPU\n", cpuSeconds(hub) - before);
    stop(hub);

    hub = spawn({kHub.string()});
    std::this_thread::sleep_for(3s);
    std::printf("idle 10 s: %d frames drawn\n", framesDrawn(hub, root, 10s));
    stop(hub);
    fs::remove_all(root);
    return 0;
}

// korvel's own cost over the library's, as a user meets it: `korvel projects list --json` run as
// a whole process against the 1,000 projects of bench/project_fixture.h, beside the library's
// listing of the same projects in this process (what project_list_bench times), and
// `korvel installs list --json` against 20 installations (14 managed, 6 registered builds, one
// of them incomplete and one gone), beside the library's listing of those. Rounds interleave the
// two sides (listing, korvel, listing, korvel, ...). The program's overhead (start-up, settings
// read, views, output) is the process's median minus the listing's; the goal is under 20% of the
// project listing. `korvel help` and `korvel channel` run in the same rounds show how much of it
// is start-up and how much the settings read.
//   korvel_list_bench [ROUNDS]   (15 by default; medians count, spreads are shown)
// Exits with 1 when the goal is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/project_fixture.h"
#include "bench/spread.h"
#include "bench/timed_child.h"
#include "core/hub.h"
#include "core/sha256.h"
#include "runtimes/runtime_manifest.h"

namespace {

namespace fs = std::filesystem;
using korvel::bench::loadAverage;
using korvel::bench::Spread;
using korvel::bench::spreadOf;

constexpr double kOverheadGoal = 0.20;

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A ready engine folder of the version with the files an engine must hold, and the manifest of
// an engine of about 300 files, as a package describes it.
korvel::Json writeEngine(const fs::path& folder, const std::string& version, const std::string& channel) {
    korvel::Json::Array files;
    for (const std::string& name : hub::requiredRuntimeFiles()) {
        const std::string text = name == "KorvelRuntime.json"
                                     ? korvel::Json{{"channel", channel}, {"version", version}}.dump()
                                     : "engine file " + name;
        bench::writeFile(folder / name, text);
        files.push_back(korvel::Json{
            {"bytes", static_cast<std::int64_t>(text.size())}, {"path", name}, {"sha256", korvel::sha256Hex(text)}});
    }
    for (int i = 0; i < 300; ++i) {
        files.push_back(korvel::Json{{"bytes", 4096},
                                     {"path", "content/pack" + std::to_string(i % 12) + "/asset" + std::to_string(i)},
                                     {"sha256", std::string(64, 'c')}});
    }
    return korvel::Json{{"files", std::move(files)}, {"format", "korvel-runtime-v1"}, {"version", version}};
}

// 14 managed versions in the storage folder's versions folder and 6 registered builds.
void writeInstallations(const fs::path& store, const fs::path& builds) {
    for (int i = 0; i < 14; ++i) {
        const bool preview = i % 4 == 3;
        const std::string version = "1." + std::to_string(i) + ".0" + (preview ? "-preview.1" : "");
        const fs::path folder = store / "versions" / version;
        const korvel::Json manifest = writeEngine(folder, version, preview ? "preview" : "stable");
        bench::writeFile(folder / ".korvel-runtime.json", korvel::Json{{"directory", folder.string()},
                                                                       {"format", "korvel-managed-v1"},
                                                                       {"manifest", manifest},
                                                                       {"sha256", korvel::sha256Hex(manifest.dump())}}
                                                              .dump());
    }
    korvel::Json::Array installs;
    for (int i = 0; i < 6; ++i) {
        const std::string version = "2.0." + std::to_string(i);
        const fs::path folder = builds / version;
        if (i != 5) writeEngine(folder, version, "local");
        if (i == 4) fs::remove(folder / "shaders" / "uiPS.spv");
        installs.push_back(korvel::Json{{"bin", folder.string()}, {"version", version}});
    }
    bench::writeFile(store / "hub.json", korvel::Json{{"default", (store / "versions" / "1.8.0").string()},
                                                      {"installs", std::move(installs)},
                                                      {"schema", 1}}
                                             .dump());
}

// Rounds of the library's listing beside korvel's; true when the overhead goal is met or none.
bool measure(const char* name, const fs::path& store, int rounds, const std::string& korvel, const char* word,
             const std::function<std::size_t(const hub::Hub&)>& list, bool goal) {
    ::setenv("KORVEL_HUB_HOME", store.c_str(), 1);
    const hub::Hub model(fs::path(korvel).parent_path(), store);
    const std::size_t entries = list(model);
    // Both sides meet a warm file-system cache.
    korvel::bench::runTimedChild({korvel, word, "list", "--json"});
    // Where the overhead goes: `korvel help` starts and ends without a Hub, `korvel channel` also
    // reads the settings.
    std::vector<double> library, program, overhead, startUp, settings;
    for (int round = 0; round < rounds; ++round) {
        library.push_back(secondsOf([&] { list(model); }));
        program.push_back(korvel::bench::runTimedChild({korvel, word, "list", "--json"}).seconds);
        overhead.push_back((program.back() - library.back()) / library.back());
        startUp.push_back(korvel::bench::runTimedChild({korvel, "help"}).seconds);
        settings.push_back(korvel::bench::runTimedChild({korvel, "channel"}).seconds);
    }
    const Spread l = spreadOf(library);
    const Spread p = spreadOf(program);
    const Spread o = spreadOf(overhead);
    const Spread h = spreadOf(startUp);
    const Spread c = spreadOf(settings);
    const double ofMedians = (p.median - l.median) / l.median;
    std::printf("%s: %zu entries, %d rounds\n", name, entries, rounds);
    std::printf("  library listing           median %8.3f ms (%.3f to %.3f)\n", l.median * 1e3, l.low * 1e3,
                l.high * 1e3);
    std::printf("  korvel %s list --json  median %8.3f ms (%.3f to %.3f)\n", word, p.median * 1e3, p.low * 1e3,
                p.high * 1e3);
    std::printf("  overhead                  median %8.3f ms, %.1f%% of the listing (rounds %.1f%% to %.1f%%)%s\n",
                (p.median - l.median) * 1e3, ofMedians * 100, o.low * 100, o.high * 100,
                goal ? " (goal under 20%)" : "");
    std::printf("  of which korvel help      median %8.3f ms (%.3f to %.3f), korvel channel %.3f ms (%.3f to %.3f)\n",
                h.median * 1e3, h.low * 1e3, h.high * 1e3, c.median * 1e3, c.low * 1e3, c.high * 1e3);
    return !goal || ofMedians < kOverheadGoal;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::string korvel =
        (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "korvel").string();
    try {
        std::printf("load average before: %s\n", loadAverage().c_str());
        const bench::ProjectFixture fixture(1000);
        bool met = measure(
            "projects", fixture.root / "store", rounds, korvel, "projects",
            [](const hub::Hub& model) { return model.projects().size(); }, true);
        writeInstallations(fixture.root / "engine-store", fixture.root / "builds");
        met = measure(
                  "installations", fixture.root / "engine-store", rounds, korvel, "installs",
                  [](const hub::Hub& model) { return model.runtimes().size(); }, false) &&
              met;
        std::printf("load average after:  %s\n", loadAverage().c_str());
        return met ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvel_list_bench: %s\n", error.what());
        return 1;
    }
}

// Listing projects from the history: N real project folders on disk (manifest, pin, input
// actions, scenes, scripts and materials), all read again by every listing. Run after one
// untimed listing, so the file-system cache is warm; the per_project counter is the time of one
// listing divided by N, and the complexity line shows how the time grows with N.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/hub.h"
#include "core/json.h"

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("Cannot write the benchmark's project files");
}

// A project as the editor leaves it: a few scenes and scripts, materials in two levels.
fs::path writeProject(const fs::path& folder, const std::string& name) {
    writeFile(folder / "Game.korvelproj", "korvel-project 3\nname \"" + name + "\"\nstartScene \"Main\"\n");
    writeFile(folder / "KorvelVersion.txt", "1.4.0\n");
    writeFile(folder / "Input.actions", "jump space\n");
    for (const char* scene : {"Main.scene", "Menu.scene", "Level1.scene"}) {
        writeFile(folder / "Assets" / "Scenes" / scene, "scene");
    }
    for (const char* script : {"player.ks", "enemy.ks", "ui.ks"}) {
        writeFile(folder / "Assets" / "Scripts" / script, "script");
    }
    for (const char* material : {"stone.mat", "wood.mat", "Props/crate.mat", "Props/barrel.mat"}) {
        writeFile(folder / "Assets" / "Materials" / material, "material");
    }
    return folder / "Game.korvelproj";
}

struct Fixture {
    explicit Fixture(int count) {
        std::string pattern = (fs::temp_directory_path() / "korvel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("Cannot create the benchmark folder");
        root = fs::canonical(pattern);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("KORVEL_HUB_HOME", (root / "store").c_str(), 1);
        korvel::Json::Array history;
        for (int i = 0; i < count; ++i) {
            const std::string name = "Project " + std::to_string(i);
            const fs::path manifest = writeProject(root / "projects" / std::to_string(i), name);
            history.push_back(korvel::Json{{"favorite", i % 10 == 0},
                                           {"file", manifest.string()},
                                           {"name", name},
                                           {"opened", 1700000000 + i},
                                           {"preferProjectCover", false},
                                           {"version", "1.4.0"}});
        }
        writeFile(root / "store" / "hub.json", korvel::Json{{"history", history}, {"schema", 1}}.dump());
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;
};

void BM_ListProjectsFromHistory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Fixture fixture(count);
    const hub::Hub model(fixture.root / "program", fixture.root / "store");
    if (model.projects().size() != static_cast<std::size_t>(count)) {
        state.SkipWithError("the listing lost projects");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.projects());
    }
    state.SetComplexityN(count);
    state.counters["per_project"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ListProjectsFromHistory)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();

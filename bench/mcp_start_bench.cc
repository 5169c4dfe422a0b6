// An agent's first exchange with KorvelMcp as the agent meets it: the whole process from its
// start through initialize and tools/list to its exit at the end of input, against a storage
// folder of 0 or 1,000 projects (bench/project_fixture.h), without an engine or with a fake
// default engine whose --catalog run the start and the list need. The catalog run alone is
// timed beside it, so the server's own share is the difference. Run with
// --benchmark_repetitions=N --benchmark_enable_random_interleaving=true and compare medians.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/project_fixture.h"
#include "bench/timed_child.h"
#include "core/hub.h"
#include "tests/support/engine_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kServer = fs::path(KORVEL_PROGRAMS_DIR) / "KorvelMcp";

// A ready fake engine, registered as the default of the fixture's storage folder.
fs::path addEngine(const bench::ProjectFixture& fixture) {
    const fs::path folder = fixture.root / "engine";
    korvel::testing::makeRunnableEngine(folder, "1.4.0");
    hub::Hub model(fixture.root / "program", fixture.root / "store");
    model.registerRuntime(folder);
    model.setDefault(folder);
    return folder;
}

void BM_InitializeAndListTools(benchmark::State& state) {
    const bench::ProjectFixture fixture(static_cast<int>(state.range(0)));
    if (state.range(1) != 0) addEngine(fixture);
    const fs::path input = fixture.root / "agent.in";
    bench::writeFile(input,
                     R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})"
                     "\n"
                     R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
                     "\n");
    for (auto _ : state) {
        state.SetIterationTime(korvel::bench::runTimedChild({kServer.string()}, input.string()).seconds);
    }
}

void BM_CatalogRunAlone(benchmark::State& state) {
    const bench::ProjectFixture fixture(0);
    const fs::path backend = addEngine(fixture) / "KorvelWorkspace";
    for (auto _ : state) {
        state.SetIterationTime(korvel::bench::runTimedChild({backend.string(), "--catalog"}).seconds);
    }
}

}  // namespace

BENCHMARK(BM_InitializeAndListTools)
    ->ArgNames({"projects", "engine"})
    ->ArgsProduct({{0, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_CatalogRunAlone)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();

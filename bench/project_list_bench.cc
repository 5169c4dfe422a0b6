// Listing projects as a user meets it: the history and editor folder of bench/project_fixture.h,
// every project read again by every listing, after one untimed listing so the file-system cache
// is warm. The second argument is the count of threads that read projects (1: the calling thread
// alone). per_project is the time of one listing divided by the count of candidates; compare it
// with project_list_floor, run interleaved on the same fixture.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "bench/project_fixture.h"
#include "core/hub.h"

namespace {

void BM_ListProjects(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bench::ProjectFixture fixture(count);
    hub::Hub model(fixture.root / "program", fixture.root / "store");
    model.setProjectReaders(static_cast<unsigned>(state.range(1)));
    std::size_t listed = 0;
    for (const bench::FixtureCandidate& candidate : fixture.candidates) {
        listed += candidate.hidden ? 0 : 1;
    }
    if (model.projects().size() != listed) {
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

BENCHMARK(BM_ListProjects)
    ->ArgNames({"projects", "readers"})
    ->ArgsProduct({{250, 1000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();

// Handle pool insert, lookup and release against a hash map from ids to records, the obvious
// peer; run with --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "render/vesk/handle_pool.h"

namespace {

// A record the size of a texture's.
struct Record {
    uint64_t words[8];
};

// Entries live at once in each benchmark; pool and map hold the same number.
constexpr uint32_t kLive = 4096;

// The permutation depends only on the seed and the length, so both lookup benchmarks visit their
// entries in the same order of insertion.
std::vector<uint32_t> shuffled(std::vector<uint32_t> values) {
    std::mt19937 random(7);
    std::shuffle(values.begin(), values.end(), random);
    return values;
}

// Releases newest first, so each iteration hands back all it inserted before the next one starts.
// Items count both halves: 100 iterations make 100 * 4,096 * 2 = 819,200.
void PoolInsertRelease(benchmark::State& state) {
    vesk::TypedPool<Record> pool;
    pool.init(32);
    std::vector<uint32_t> handles(kLive);
    const Record record{};
    for (auto _ : state) {
        for (uint32_t i = 0; i < kLive; ++i) handles[i] = pool.insert(record);
        // Testing before the decrement lets the unsigned index run from 4,095 down to 0 and stop
        // without wrapping into the body.
        for (uint32_t i = kLive; i-- > 0;) benchmark::DoNotOptimize(pool.release(handles[i]));
    }
    state.SetItemsProcessed(state.iterations() * kLive * 2);
}

// Filling and shuffling stay outside the timed loop. The pointer from lookup is read unchecked,
// since no handle is released here.
void PoolLookup(benchmark::State& state) {
    vesk::TypedPool<Record> pool;
    pool.init(32);
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < kLive; ++i) handles.push_back(pool.insert(Record{{i}}));
    handles = shuffled(handles);
    for (auto _ : state)
        for (uint32_t handle : handles) benchmark::DoNotOptimize(pool.lookup(handle)->words[0]);
    state.SetItemsProcessed(state.iterations() * kLive);
}

// The ids keep counting up across iterations, so a later iteration inserts new keys and does not
// reuse the erased ones.
void MapInsertErase(benchmark::State& state) {
    std::unordered_map<uint32_t, Record> map;
    uint32_t next = 1;
    std::vector<uint32_t> ids(kLive);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kLive; ++i) map.emplace(ids[i] = next++, Record{});
        for (uint32_t i = kLive; i-- > 0;) benchmark::DoNotOptimize(map.erase(ids[i]));
    }
    state.SetItemsProcessed(state.iterations() * kLive * 2);
}

// No id is erased, so find can be dereferenced without comparing it to end().
void MapLookup(benchmark::State& state) {
    std::unordered_map<uint32_t, Record> map;
    std::vector<uint32_t> ids;
    for (uint32_t i = 1; i <= kLive; ++i) {
        map.emplace(i, Record{{i}});
        ids.push_back(i);
    }
    ids = shuffled(ids);
    for (auto _ : state)
        for (uint32_t id : ids) benchmark::DoNotOptimize(map.find(id)->second.words[0]);
    state.SetItemsProcessed(state.iterations() * kLive);
}

BENCHMARK(PoolInsertRelease);
BENCHMARK(MapInsertErase);
BENCHMARK(PoolLookup);
BENCHMARK(MapLookup);

}  // namespace

BENCHMARK_MAIN();

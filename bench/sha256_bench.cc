// SHA-256 of a 256 MiB file: korvel::sha256File against a whole `openssl dgst -sha256` process
// on the same file, so the ratio of their throughputs reads straight off one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/openssl_dgst.h"
#include "core/sha256.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileSize = 256u << 20;

// Set by main before the benchmarks run; both of them read it, since they take no path argument.
fs::path gFile;

void writeInputFile(const fs::path& path) {
    std::vector<std::uint64_t> block(8192);
    // The fixed seed gives the same file on every run. It must not be zero: the shifts and xors
    // below would then yield nothing but zeros.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::ofstream out(path, std::ios::binary);
    // A block is 8192 * 8 = 65536 bytes, so 4096 passes give exactly kFileSize. A size that is no
    // multiple of the block would be overshot.
    for (std::size_t written = 0; written < kFileSize; written += block.size() * 8) {
        for (auto& word : block) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        out.write(reinterpret_cast<const char*>(block.data()), block.size() * 8);
    }
    // A failed write leaves the stream in its error state, so this one check also covers the
    // writes in the loop.
    if (!out.flush()) throw std::runtime_error("Cannot write the benchmark input file");
}

void BM_Sha256File(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(korvel::sha256File(gFile));
    // The total over all iterations, hence after the loop: 3 iterations count as 805306368 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_Sha256File)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpensslDgstProcess(benchmark::State& state) {
    for (auto _ : state) korvel::bench::runOpensslDgst(gFile);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
// The hashing happens in a child process, so this process's CPU time would miss it; wall time
// covers both sides alike.
BENCHMARK(BM_OpensslDgstProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string folder = (fs::temp_directory_path() / "korvel-sha256-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return 1;
    gFile = fs::path(folder) / "input.bin";
    writeInputFile(gFile);
    // Both sides read the file from the page cache.
    korvel::sha256File(gFile);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}

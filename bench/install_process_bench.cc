// A whole install as the user meets it: the install driver run as its own process (catalog,
// lock, staging folder, verified unpack, record, flush, rename) from its start to its exit,
// against one `openssl dgst -sha256` process over the same package file, in interleaved rounds
// (openssl, install, openssl, install, ...). Two 1 GiB packages: sixteen 64 MiB files, and an
// engine folder of 3,000 nested files (see engine_package.h). Every package byte is hashed twice
// (its file and the whole package) and the two hashes run on two threads; the goal is 0.45x of
// the openssl time for both, with the install's peak memory under 64 MiB.
//   install_process_bench [ROUNDS]   (7 by default; medians count, spreads are shown)
// Every round starts with nothing left to write back. Exits with 1 when a goal is missed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/engine_package.h"
#include "bench/openssl_dgst.h"
#include "bench/spread.h"
#include "bench/timed_child.h"
#include "runtimes/release_catalog.h"

namespace {

namespace fs = std::filesystem;
using korvel::bench::loadAverage;
using korvel::bench::Spread;
using korvel::bench::spreadOf;

constexpr double kGoal = 0.45;
constexpr long kMemoryGoalKiB = 64 * 1024;

// The fixture's rounds; true when its goals are met.
bool measure(const char* name, const fs::path& folder, int rounds,
             const std::function<hub::Release(const fs::path&)>& build) {
    fs::create_directories(folder);
    const hub::Release release = build(folder);
    const fs::path package = folder / "packages" / (release.sha256 + ".korvel-runtime");
    const fs::path versions = folder / "versions";
    const std::string driver =
        (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "install_driver").string();
    // Both sides read the package from the page cache.
    korvel::bench::runOpensslDgst(package);

    std::vector<double> openssl, install, ratio;
    long peak = 0;
    for (int round = 0; round < rounds; ++round) {
        openssl.push_back(korvel::bench::runOpensslDgst(package).seconds);
        // The install's flush takes whatever else waits to be written; start it with nothing.
        ::sync();
        const korvel::bench::ChildRun run = korvel::bench::runTimedChild(
            {driver, "install", (folder / "catalog.json").string(), "1.4.0", versions.string()});
        install.push_back(run.seconds);
        ratio.push_back(openssl.back() / install.back());
        peak = std::max(peak, run.peakKiB);
        fs::remove_all(versions);
    }
    const double mib = static_cast<double>(release.bytes) / (1 << 20);
    const Spread o = spreadOf(openssl);
    const Spread i = spreadOf(install);
    const Spread r = spreadOf(ratio);
    std::printf("%s: %.0f MiB, %d rounds\n", name, mib, rounds);
    std::printf("  openssl dgst -sha256  median %.3f s (%.3f to %.3f)  %.0f MiB/s\n", o.median, o.low, o.high,
                mib / o.median);
    std::printf("  install process       median %.3f s (%.3f to %.3f)  %.0f MiB/s\n", i.median, i.low, i.high,
                mib / i.median);
    std::printf("  ratio of rounds       median %.3fx (%.3f to %.3f), of medians %.3fx (goal %.2fx)\n", r.median, r.low,
                r.high, o.median / i.median, kGoal);
    std::printf("  install peak memory   %.1f MiB (goal under 64 MiB)\n", static_cast<double>(peak) / 1024);
    fs::remove_all(folder);
    return r.median >= kGoal && peak < kMemoryGoalKiB;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string pattern = (fs::temp_directory_path() / "korvel-install-process-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path folder = fs::canonical(pattern);
    try {
        std::printf("load average before: %s\n", loadAverage().c_str());
        bool met = measure("16 files", folder / "flat", rounds, korvel::bench::buildEnginePackage);
        met = measure("3,000 nested files", folder / "nested", rounds, korvel::bench::buildNestedEnginePackage) && met;
        std::printf("load average after:  %s\n", loadAverage().c_str());
        fs::remove_all(folder);
        return met ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "install_process_bench: %s\n", error.what());
        fs::remove_all(folder);
        return 1;
    }
}

// Verifying and unpacking a 1 GiB engine package from a local catalog, side by side with one
// `openssl dgst -sha256` pass over the same package file. Every package byte is hashed twice
// (its file and the whole package), the package hash on a helper thread; the goal
// is 0.45x, with the process's peak memory at most 64 MiB.
//   package_bench [ROUNDS]   (3 by default; the best round of each side counts)
// Exits with 1 when a goal is missed.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/engine_package.h"
#include "bench/openssl_dgst.h"
#include "runtimes/install_files.h"
#include "runtimes/release_catalog.h"
#include "runtimes/runtime_package.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGoal = 0.45;
constexpr long kMemoryGoalKiB = 64 * 1024;

long peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::string pattern = (fs::temp_directory_path() / "korvel-package-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path folder = fs::canonical(pattern);
    try {
        const hub::Release release = korvel::bench::buildEnginePackage(folder);
        const fs::path package = folder / "packages" / (release.sha256 + ".korvel-runtime");
        const fs::path versions = folder / "versions";
        fs::create_directories(versions);
        // Both sides read the package from the page cache.
        korvel::bench::runOpensslDgst(package);

        double openssl = 1e9;
        double unpack = 1e9;
        for (int round = 0; round < rounds; ++round) {
            openssl = std::min(openssl, korvel::bench::secondsOf([&] { korvel::bench::runOpensslDgst(package); }));
            hub::StagingFolder staging(versions / hub::randomName());
            fs::create_directory(staging.path);
            unpack = std::min(unpack, korvel::bench::secondsOf([&] {
                                  hub::fetchRuntimePackage((folder / "catalog.json").string(), release, staging,
                                                           versions / "1.4.0");
                              }));
        }
        const double mib = static_cast<double>(release.bytes) / (1 << 20);
        const double ratio = openssl / unpack;
        const long peak = peakMemoryKiB();
        std::printf("package              %.0f MiB\n", mib);
        std::printf("openssl dgst -sha256 %.3f s  %.0f MiB/s\n", openssl, mib / openssl);
        std::printf("verify and unpack    %.3f s  %.0f MiB/s\n", unpack, mib / unpack);
        std::printf("ratio                %.3fx (goal %.2fx)\n", ratio, kGoal);
        std::printf("peak memory          %.1f MiB (goal at most 64 MiB)\n", static_cast<double>(peak) / 1024);
        fs::remove_all(folder);
        return ratio >= kGoal && peak <= kMemoryGoalKiB ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "package_bench: %s\n", error.what());
        fs::remove_all(folder);
        return 1;
    }
}

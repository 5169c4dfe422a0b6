// Installing a 1 GiB engine version from a local catalog, side by side with verifying and
// unpacking the same package alone (the package benchmark's work). The install adds the
// staging folder, the lock, the flush of the unpacked copy to disk and the rename into place;
// the goal is that these add under 10% to the unpack.
//   install_bench [ROUNDS]   (3 by default; the best round of each side counts)
// Every round starts with nothing left to write back. Exits with 1 when the goal is missed.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/engine_package.h"
#include "platform/files.h"
#include "runtimes/install_files.h"
#include "runtimes/runtime_package.h"
#include "runtimes/version_install.h"

namespace {

namespace fs = std::filesystem;

constexpr double kGoal = 0.10;

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::string pattern = (fs::temp_directory_path() / "korvel-install-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path folder = fs::canonical(pattern);
    try {
        const hub::Release release = korvel::bench::buildEnginePackage(folder);
        const std::string catalog = (folder / "catalog.json").string();
        const fs::path versions = folder / "versions";
        fs::create_directories(versions);

        double unpack = 1e9;
        double flush = 1e9;
        double install = 1e9;
        for (int round = 0; round < rounds; ++round) {
            ::sync();
            hub::StagingFolder staging(versions / ("unpack-" + hub::randomName()));
            fs::create_directory(staging.path);
            unpack = std::min(unpack, korvel::bench::secondsOf([&] {
                                  hub::fetchRuntimePackage(catalog, release, staging, versions / "1.4.0");
                              }));
            flush = std::min(flush, korvel::bench::secondsOf([&] { korvel::platform::syncFileSystem(staging.path); }));
            fs::remove_all(staging.path);
            staging.owned = false;

            ::sync();
            install = std::min(
                install, korvel::bench::secondsOf([&] { hub::installVersion(catalog, "1.4.0", versions, false); }));
            fs::remove_all(versions / "1.4.0");
        }
        const double mib = static_cast<double>(release.bytes) / (1 << 20);
        const double extra = (install - unpack) / unpack;
        std::printf("package              %.0f MiB\n", mib);
        std::printf("verify and unpack    %.3f s  %.0f MiB/s\n", unpack, mib / unpack);
        std::printf("flush after unpack   %.3f s  (syncfs once the unpack is done)\n", flush);
        std::printf("install              %.3f s  %.0f MiB/s\n", install, mib / install);
        std::printf("install steps        %+.1f%% of the unpack (goal under %.0f%%)\n", extra * 100, kGoal * 100);
        fs::remove_all(folder);
        return extra < kGoal ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "install_bench: %s\n", error.what());
        fs::remove_all(folder);
        return 1;
    }
}

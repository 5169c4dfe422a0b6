// The 1 GiB engine packages the install benchmarks share, made by the builder the tests use, in
// a local catalog; and the clock they time with.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/json.h"
#include "core/launch.h"
#include "runtimes/release_catalog.h"

namespace korvel::bench {

inline constexpr int kBodies = 16;
inline constexpr std::int64_t kBodyBytes = 64 << 20;

inline double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Version 1.4.0 with these files beside the seven every engine holds, listed in folder/catalog.json.
inline hub::Release buildPackageOf(const std::filesystem::path& folder, Json::Array files) {
    const std::filesystem::path plan = folder / "plan.json";
    std::ofstream(plan) << Json{{"catalog", (folder / "catalog.json").string()},
                                {"packages", Json::Array{Json{{"version", "1.4.0"}, {"files", std::move(files)}}}}}
                               .dump();
    const std::filesystem::path builder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools" / "package_builder";
    const ProcessOutput built =
        runCaptured({builder, folder, {plan.string()}}, CaptureStream::Output, 1 << 20, {}, kNoTimeout);
    if (built.exitCode != 0) throw std::runtime_error("package_builder failed");
    return hub::readReleases((folder / "catalog.json").string(), nullptr).at(0);
}

// Sixteen 64 MiB bodies.
inline hub::Release buildEnginePackage(const std::filesystem::path& folder) {
    Json::Array files;
    for (int i = 0; i < kBodies; ++i) {
        files.push_back(Json{{"path", "data/blob" + std::to_string(i)}, {"size", kBodyBytes}, {"seed", i + 1}});
    }
    return buildPackageOf(folder, std::move(files));
}

inline constexpr int kNestedFiles = 3000;

// An engine folder as shipped: 3,000 files in 7 top folders, each with 6 groups of 5 sets, and
// the content folder one level deeper still (up to five levels), about 1 GiB in all. Sizes are
// drawn log-uniformly, the same each time:
//   2,700 small files of 512 B to 64 KiB (scripts, shaders, settings, icons)  about 40 MiB
//     280 medium files of 256 KiB to 4 MiB (textures, meshes, modules)         about 300 MiB
//      20 large files of 16 to 64 MiB (engine libraries, asset packs)         about 700 MiB
// The large and medium files are spread among the small ones, as a folder walk would list them.
inline hub::Release buildNestedEnginePackage(const std::filesystem::path& folder) {
    static const char* const kTops[] = {"bin", "lib", "plugins", "content", "shaders", "scripts", "locale"};
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    auto uniform = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
    };
    auto logUniform = [&](double low, double high) {
        return static_cast<std::int64_t>(low * std::pow(high / low, uniform()));
    };
    Json::Array files;
    for (int i = 0; i < kNestedFiles; ++i) {
        const std::string top = kTops[i % 7];
        std::string path = top + "/group" + std::to_string(i / 7 % 6) + "/set" + std::to_string(i / 42 % 5);
        if (top == "content") path += "/part" + std::to_string(i / 210 % 3);
        path += "/file" + std::to_string(i) + ".bin";
        const std::int64_t size = i % 150 == 75 ? logUniform(16 << 20, 64 << 20)
                                  : i % 10 == 5 ? logUniform(256 << 10, 4 << 20)
                                                : logUniform(512, 64 << 10);
        files.push_back(Json{{"path", path}, {"size", size}, {"seed", i + 1}});
    }
    return buildPackageOf(folder, std::move(files));
}

}  // namespace korvel::bench

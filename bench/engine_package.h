// The 1 GiB engine package the install benchmarks share, made by the builder the tests use, in
// a local catalog; and the clock they time with.
#pragma once

#include <chrono>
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

// Version 1.4.0 with sixteen 64 MiB bodies, listed in folder/catalog.json.
inline hub::Release buildEnginePackage(const std::filesystem::path& folder) {
    Json::Array files;
    for (int i = 0; i < kBodies; ++i) {
        files.push_back(Json{{"path", "data/blob" + std::to_string(i)}, {"size", kBodyBytes}, {"seed", i + 1}});
    }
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

}  // namespace korvel::bench

// Verifying and unpacking a 200 MiB hub update package (its size and SHA-256 pass, the manifest
// and metadata checks, then every body written to a staging folder, checked and flushed) beside
// `sha256sum` of the package, `tar -xf` of the same files and `sync -f` of what it wrote, run in
// turn; medians of interleaved rounds, both sides reading from the page cache. The goal is at
// most 1.3x the tools' time.
//   hub_update_bench [ROUNDS]   (7 by default)
// Exits with 1 when the goal is missed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/engine_package.h"
#include "bench/spread.h"
#include "bench/timed_child.h"
#include "core/json.h"
#include "core/sha256.h"
#include "runtimes/hub_package.h"
#include "runtimes/runtime_package.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;

constexpr double kGoal = 1.3;
constexpr const char* kVersion = "0.5.0";
constexpr int kDataFiles = 25;
constexpr std::size_t kDataBytes = 8u << 20;

struct Body {
    std::string path;
    std::string bytes;
};

// Bytes that do not repeat within a file, as a build's binaries would not.
std::string noise(std::size_t size, std::uint64_t seed) {
    std::string bytes(size, '\0');
    std::uint64_t state = seed * 0x9e3779b97f4a7c15ull + 1;
    for (std::size_t i = 0; i < size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        for (std::size_t j = 0; j < 8 && i + j < size; ++j) bytes[i + j] = static_cast<char>(state >> (8 * j));
    }
    return bytes;
}

std::vector<Body> versionFiles() {
    const std::string folder = std::string("versions/") + kVersion + "/";
    std::vector<Body> bodies;
    for (const char* name : {"KorvelHub", "korvel", "KorvelMcp", "hub-assets/nocturne.theme", "hub-assets/uiVS.spv",
                             "hub-assets/uiPS.spv"}) {
        bodies.push_back({folder + name, noise(65536, bodies.size() + 1)});
    }
    bodies.push_back({folder + "KorvelHub.json", Json{{"version", kVersion}}.dump()});
    for (int i = 0; i < kDataFiles; ++i) {
        bodies.push_back({folder + "data/blob" + std::to_string(i), noise(kDataBytes, 100 + i)});
    }
    return bodies;
}

// The package, and the same files as a folder tree for tar to pack; returns the release.
hub::Release writePackage(const fs::path& folder, const std::vector<Body>& bodies) {
    Json::Array files;
    for (const Body& body : bodies) {
        files.push_back(Json{{"path", body.path},
                             {"bytes", static_cast<std::int64_t>(body.bytes.size())},
                             {"sha256", korvel::sha256Hex(body.bytes)}});
        fs::create_directories((folder / "tree" / body.path).parent_path());
        std::ofstream(folder / "tree" / body.path, std::ios::binary) << body.bytes;
    }
    const std::string manifest =
        Json{{"format", hub::kHubPackageFormat}, {"version", kVersion}, {"files", Json(files)}}.dump();
    std::string length(4, '\0');
    for (int i = 0; i < 4; ++i) length[i] = static_cast<char>(manifest.size() >> (8 * i) & 0xff);
    korvel::Sha256 hash;
    std::ofstream out(folder / "KorvelHubUpdate.pkg", std::ios::binary);
    const std::string head = length + manifest;
    out << head;
    hash.update(head.data(), head.size());
    std::int64_t bytes = static_cast<std::int64_t>(head.size());
    for (const Body& body : bodies) {
        out << body.bytes;
        hash.update(body.bytes.data(), body.bytes.size());
        bytes += static_cast<std::int64_t>(body.bytes.size());
    }
    return {kVersion, "stable", bytes, hash.finishHex(), ""};
}

double toolsSeconds(const fs::path& folder, const fs::path& output) {
    fs::create_directory(output);
    double seconds = korvel::bench::runTimedChild({"sha256sum", (folder / "KorvelHubUpdate.pkg").string()}).seconds;
    seconds += korvel::bench::runTimedChild({"tar", "-xf", (folder / "tree.tar").string(), "-C", output.string()}).seconds;
    seconds += korvel::bench::runTimedChild({"sync", "-f", output.string()}).seconds;
    return seconds;
}

double hubSeconds(const fs::path& folder, const hub::Release& release, const fs::path& output) {
    return korvel::bench::secondsOf([&] {
        const hub::HubPackage package = hub::verifyHubPackage(folder / "KorvelHubUpdate.pkg", release);
        hub::StagingFolder staging(output);
        fs::create_directory(staging.path);
        hub::unpackHubPackage(package, staging);
        staging.owned = false;  // removed by the round, untimed
    });
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string pattern = (fs::temp_directory_path() / "korvel-hub-update-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path folder = fs::canonical(pattern);
    try {
        const hub::Release release = writePackage(folder, versionFiles());
        korvel::bench::runTimedChild({"tar", "-cf", (folder / "tree.tar").string(), "-C", (folder / "tree").string(),
                                      "versions"});
        // Both sides read their input from the page cache from the first round on.
        toolsSeconds(folder, folder / "warm-tools");
        hubSeconds(folder, release, folder / "warm-hub");
        std::vector<double> tools, ours;
        for (int round = 0; round < rounds; ++round) {
            tools.push_back(toolsSeconds(folder, folder / "tools-out"));
            ours.push_back(hubSeconds(folder, release, folder / "hub-out"));
            fs::remove_all(folder / "tools-out");
            fs::remove_all(folder / "hub-out");
        }
        const korvel::bench::Spread toolSpread = korvel::bench::spreadOf(tools);
        const korvel::bench::Spread hubSpread = korvel::bench::spreadOf(ours);
        const double mib = static_cast<double>(release.bytes) / (1 << 20);
        const double ratio = hubSpread.median / toolSpread.median;
        std::printf("package                       %.0f MiB, %d rounds, load %s\n", mib, rounds,
                    korvel::bench::loadAverage().c_str());
        std::printf("sha256sum + tar -xf + sync -f %.3f s median (%.3f to %.3f)\n", toolSpread.median, toolSpread.low,
                    toolSpread.high);
        std::printf("verify and unpack             %.3f s median (%.3f to %.3f)\n", hubSpread.median, hubSpread.low,
                    hubSpread.high);
        std::printf("ratio                         %.3fx (goal at most %.1fx)\n", ratio, kGoal);
        fs::remove_all(folder);
        return ratio <= kGoal ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "hub_update_bench: %s\n", error.what());
        fs::remove_all(folder);
        return 1;
    }
}

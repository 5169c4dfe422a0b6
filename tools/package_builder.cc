// Builds release catalogs and engine packages for tests and benchmarks, valid or deliberately
// broken, from a plan:
//   package_builder PLAN.json
// writes the plan's catalog file, with a packages/ folder beside it holding one
// SHA256.korvel-runtime per package, and prints the catalog's release entries as one JSON array.
// The plan:
//   {"catalog": "/abs/catalog.json", "format": "korvel-releases-v1", "hub": {...},
//    "packages": [PACKAGE...]}
// A PACKAGE:
//   "version", "channel"    the release (channel "stable" when absent)
//   "engine": false         leaves out the seven files every engine holds (otherwise they are
//                           added with small bodies unless "files" names them)
//   "runtime": {...}        the content of KorvelRuntime.json ({"channel","version"} by default)
//   "files": [FILE...]      each {"path"} with one body: "text": "...", or "size": N with "seed": S
//                           (pseudo-random bytes), or "source": "/abs/file"; "sha256" and "bytes"
//                           declare other values in the manifest than the body has
//   "manifest": {...}       members that replace those of the generated manifest
//   "padManifest": N        spaces after the manifest text, so that it is N bytes long
//   "lengthField": N        the value written in the length field instead of the manifest's size
//   "flip": {"path", "offset"}  changes one byte of that body in the file written
//   "append": "text"        bytes written after the last body
//   "cut": N                bytes dropped from the end of the file written
//   "release": {...}        members that replace those of the catalog entry, which otherwise
//                           describes the package as meant, before flip, append and cut
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/sha256.h"
#include "runtimes/runtime_manifest.h"

namespace {

namespace fs = std::filesystem;
using korvel::Json;

constexpr std::size_t kPiece = 65536;

using Sink = std::function<void(std::string_view)>;

// Feeds the body of one file entry to the sink in pieces.
void streamBody(const Json& file, const Sink& sink) {
    if (file.contains("text")) {
        sink(file.at("text").asString());
    } else if (file.contains("size")) {
        std::uint64_t state = static_cast<std::uint64_t>(file.getInt("seed", 1)) * 0x9E3779B97F4A7C15ull + 1;
        std::vector<std::uint64_t> block(kPiece / 8);
        for (std::uint64_t left = static_cast<std::uint64_t>(file.at("size").asInt()); left > 0;) {
            for (std::uint64_t& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece));
            sink(std::string_view(reinterpret_cast<const char*>(block.data()), count));
            left -= count;
        }
    } else if (file.contains("source")) {
        std::ifstream in(file.at("source").asString(), std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file.at("source").asString());
        std::vector<char> buffer(kPiece);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
            sink(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
        }
    }
}

Json engineFiles(const Json& package, const std::string& version, const std::string& channel) {
    Json::Array files = package.contains("files") ? package.at("files").asArray() : Json::Array();
    if (!package.getBool("engine", true)) return files;
    const Json runtime =
        package.contains("runtime") ? package.at("runtime") : Json{{"channel", channel}, {"version", version}};
    for (const std::string& required : hub::requiredRuntimeFiles()) {
        bool named = false;
        for (const Json& file : files) named = named || file.getString("path", "") == required;
        if (named) continue;
        const std::string body = required == "KorvelRuntime.json" ? runtime.dump() : required + " of " + version;
        files.push_back(Json{{"path", required}, {"text", body}});
    }
    return files;
}

Json manifestOf(const Json& package, const Json& files, const std::string& version) {
    Json::Array entries;
    for (const Json& file : files.asArray()) {
        korvel::Sha256 hash;
        std::uint64_t size = 0;
        streamBody(file, [&](std::string_view piece) {
            hash.update(piece.data(), piece.size());
            size += piece.size();
        });
        const std::string digest = hash.finishHex();
        entries.push_back(
            Json{{"bytes", file.contains("bytes") ? file.at("bytes").asInt() : static_cast<std::int64_t>(size)},
                 {"path", file.at("path")},
                 {"sha256", file.getString("sha256", digest)}});
    }
    Json manifest{{"files", std::move(entries)}, {"format", "korvel-runtime-v1"}, {"version", version}};
    if (package.contains("manifest")) {
        for (const auto& [key, value] : package.at("manifest").asObject()) manifest.member(key) = value;
    }
    return manifest;
}

struct Written {
    std::int64_t bytes = 0;
    std::string sha256;
};

// Writes the package and returns the size and digest it was meant to have: "flip", "append" and
// "cut" then break the file on its way, as a faulty server or disk would.
Written writePackage(const Json& package, const Json& files, const Json& manifest, const fs::path& path) {
    std::string text = manifest.dump();
    if (package.contains("padManifest")) text.resize(static_cast<std::size_t>(package.at("padManifest").asInt()), ' ');
    const auto length =
        static_cast<std::uint32_t>(package.getInt("lengthField", static_cast<std::int64_t>(text.size())));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    korvel::Sha256 intended;
    Written written;
    auto emit = [&](std::string_view meant, std::string_view actual) {
        intended.update(meant.data(), meant.size());
        written.bytes += static_cast<std::int64_t>(meant.size());
        out.write(actual.data(), static_cast<std::streamsize>(actual.size()));
    };
    const char field[4] = {static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF),
                           static_cast<char>((length >> 16) & 0xFF), static_cast<char>(length >> 24)};
    emit(std::string_view(field, 4), std::string_view(field, 4));
    emit(text, text);
    const Json flip = package.contains("flip") ? package.at("flip") : Json();
    for (const Json& file : files.asArray()) {
        const bool flipped = !flip.isNull() && flip.getString("path", "") == file.getString("path", "");
        std::uint64_t offset = 0;
        const auto target = static_cast<std::uint64_t>(flipped ? flip.getInt("offset", 0) : 0);
        streamBody(file, [&](std::string_view piece) {
            std::string actual(piece);
            if (flipped && target >= offset && target < offset + actual.size()) actual[target - offset] ^= 0x01;
            emit(piece, actual);
            offset += piece.size();
        });
    }
    const std::string appended = package.getString("append", "");
    out.write(appended.data(), static_cast<std::streamsize>(appended.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
    if (package.contains("cut")) {
        fs::resize_file(path, fs::file_size(path) - static_cast<std::uint64_t>(package.at("cut").asInt()));
    }
    written.sha256 = intended.finishHex();
    return written;
}

Json buildPackage(const Json& package, const fs::path& packages) {
    const std::string version = package.at("version").asString();
    const std::string channel = package.getString("channel", "stable");
    const Json files = engineFiles(package, version, channel);
    const Json manifest = manifestOf(package, files, version);
    const fs::path building = packages / ".building";
    const Written written = writePackage(package, files, manifest, building);
    Json release{{"bytes", written.bytes}, {"channel", channel}, {"sha256", written.sha256}, {"version", version}};
    if (package.contains("release")) {
        for (const auto& [key, value] : package.at("release").asObject()) release.member(key) = value;
    }
    fs::rename(building, packages / (release.getString("sha256", "") + ".korvel-runtime"));
    return release;
}

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: package_builder PLAN.json\n");
        return 2;
    }
    try {
        const Json plan = Json::parse(readFile(argv[1]));
        const fs::path catalog = plan.at("catalog").asString();
        const fs::path packages = catalog.parent_path() / "packages";
        fs::create_directories(packages);
        Json::Array releases;
        if (plan.contains("packages")) {
            for (const Json& package : plan.at("packages").asArray())
                releases.push_back(buildPackage(package, packages));
        }
        Json document{{"format", plan.getString("format", "korvel-releases-v1")}, {"releases", releases}};
        if (plan.contains("hub")) document.member("hub") = plan.at("hub");
        std::ofstream(catalog, std::ios::binary | std::ios::trunc) << document.dump();
        std::printf("%s\n", Json(releases).dump().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "package_builder: %s\n", error.what());
        return 1;
    }
}

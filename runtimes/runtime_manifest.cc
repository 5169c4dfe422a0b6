/*
 * Turns manifest JSON into a checked RuntimeManifest, or throws. The format and version are tested
 * first. One pass over the entries then checks each path, digest and size while it gathers the
 * folders and the running total, and a last pass looks for the required names. fetchRuntimePackage
 * compares that total with the bytes left in the stream before it creates a folder.
 */
#include "runtimes/runtime_manifest.h"

#include <algorithm>
#include <set>

#include "core/sha256.h"
#include "core/version.h"
#include "platform/names.h"
#include "runtimes/case_key.h"
#include "runtimes/install_files.h"
#include "runtimes/runtime_path.h"

namespace hub {

namespace {

constexpr std::string_view kManifestFormat = "korvel-runtime-v1";
constexpr std::size_t kEntryLimit = 65536;
// 16 GiB for all files of the package together, not for each one.
constexpr std::uint64_t kTotalLimit = 17179869184;

}  // namespace

std::array<std::string, 7> requiredRuntimeFiles() {
    using korvel::names::fileName;
    using korvel::names::Program;
    return {"KorvelRuntime.json",
            std::string(fileName(Program::Editor)),
            std::string(fileName(Program::Player)),
            std::string(fileName(Program::Workspace)),
            std::string(fileName(Program::Lsp)),
            std::string(fileName(Program::SlangCompiler)),
            "shaders/uiPS.spv"};
}

RuntimeManifest parseRuntimeManifest(const korvel::Json& manifest, std::string_view expectedVersion) {
    const char* incorrect = "Incorrect runtime package or version";
    require(isValidVersion(expectedVersion) && manifest.getString("format", "") == kManifestFormat &&
                manifest.getString("version", "") == expectedVersion,
            incorrect);
    const korvel::Json::Array& entries = manifest.at("files").asArray();
    require(entries.size() <= kEntryLimit, incorrect);

    RuntimeManifest result;
    std::set<std::u32string> seen;
    for (const korvel::Json& entry : entries) {
        RuntimeFile file;
        file.path = checkRuntimePath(entry.at("path").asString()).native();
        const std::int64_t bytes = entry.at("bytes").asInt();
        file.sha256 = entry.getString("sha256", "");
        // A key already in the set fails the entry. The sign is tested before the cast, as -1
        // would turn into a huge unsigned number. Subtracting from the limit cannot wrap, since
        // totalBytes never exceeds it: with 10 bytes left, an entry of 11 is refused.
        const bool valid = seen.insert(caseKey(file.path)).second && korvel::isSha256Hex(file.sha256) && bytes >= 0 &&
                           static_cast<std::uint64_t>(bytes) <= kTotalLimit - result.totalBytes;
        require(valid, "Invalid or duplicate runtime entry");
        file.bytes = static_cast<std::uint64_t>(bytes);
        result.totalBytes += file.bytes;
        const std::size_t slash = file.path.rfind('/');
        // "shaders/uiPS.spv" gives "shaders", a top-level file the empty view. The view points
        // into file.path, so this must come before the move below.
        result.folders.insert(std::string_view(file.path).substr(0, slash == std::string::npos ? 0 : slash));
        result.files.push_back(std::move(file));
    }
    // Exact names: the files are later opened under these names on a case-sensitive system.
    for (const std::string& required : requiredRuntimeFiles()) {
        require(std::any_of(result.files.begin(), result.files.end(),
                            [&required](const RuntimeFile& file) { return file.path == required; }),
                "Incomplete Korvel runtime");
    }
    return result;
}

}  // namespace hub

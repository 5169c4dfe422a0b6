/*
 * Reads an engine folder's description into a Runtime and tests whether its required files are
 * there.
 */
#include "core/runtime.h"

#include <stdexcept>

#include "core/file_checks.h"
#include "core/json.h"
#include "core/version.h"
#include "runtimes/runtime_manifest.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDescriptionLimit = 2048;

}  // namespace

Runtime readRuntime(const fs::path& folder) {
    const korvel::Json description =
        korvel::Json::parse(readFileLimited(folder / "KorvelRuntime.json", kDescriptionLimit));
    Runtime runtime;
    runtime.bin = folder;
    runtime.version = description.getString("version", "");
    runtime.channel = description.getString("channel", "local");
    runtime.projectCover = description.getBool("projectCover", false);
    // A bad version throws, while a missing engine file only clears ready, so an incomplete
    // installation is still returned.
    if (!isValidVersion(runtime.version)) {
        throw std::runtime_error("Invalid version in KorvelRuntime.json");
    }
    // The engine files every package holds, KorvelRuntime.json among them, followed through links.
    runtime.ready = true;
    for (const std::string& required : requiredRuntimeFiles()) {
        // After the first missing file the remaining lookups are skipped. This form of status
        // throws on errors other than a file not being found.
        runtime.ready = runtime.ready && fs::is_regular_file(fs::status(folder / required));
    }
    return runtime;
}

}  // namespace hub

#include "runtimes/managed_record.h"

#include <stdexcept>

#include "core/normalize_path.h"
#include "core/sha256.h"
#include "runtimes/catalog_stream.h"
#include "runtimes/install_files.h"
#include "runtimes/runtime_package.h"

namespace hub {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRecordFormat = "korvel-managed-v1";
constexpr std::size_t kRecordLimit = 16777216;

}  // namespace

void writeManagedRecord(StagingFolder& staging, const korvel::Json& manifest, const fs::path& finalFolder) {
    // The manifest as a reader of the record will find it: a value whose text reads back as
    // another value (-0.0 is written "-0" and read as 0) must not make the digests differ.
    const korvel::Json stored = korvel::Json::parse(manifest.dump());
    const korvel::Json record{{"directory", pathText(finalFolder)},
                              {"format", kRecordFormat},
                              {"manifest", stored},
                              {"sha256", korvel::sha256Hex(stored.dump())}};
    const std::string text = record.dump();
    const korvel::platform::Handle file = createNewFile(staging.path / kManagedRecordName);
    require(static_cast<bool>(file), "Cannot record runtime ownership");
    staging.recordWritten = true;
    writeAllBytes(file, text);
}

RuntimeManifest readManagedManifest(const fs::path& folder) {
    ensureLocalFolder(folder, false);
    const korvel::Json record = readCatalogJson(pathText(folder / kManagedRecordName), kRecordLimit, nullptr);
    const korvel::Json& manifest = record.at("manifest");
    require(record.getString("format", "") == kRecordFormat && record.getString("directory", "") == pathText(folder) &&
                record.getString("sha256", "") == korvel::sha256Hex(manifest.dump()),
            "This installation is not managed by Korvel Hub");
    return parseRuntimeManifest(manifest, pathText(folder.filename()));
}

bool isManagedRuntime(const fs::path& folder) noexcept {
    try {
        readManagedManifest(lexicalPath(folder));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace hub

// The managed-installation record .korvel-runtime.json: ties an engine folder the hub unpacked
// to its package manifest and to the folder's own path, so copied, moved or edited folders are
// not taken for the hub's own.
#pragma once

#include <filesystem>

#include "core/json.h"
#include "runtimes/runtime_manifest.h"

namespace hub {

class StagingFolder;

inline constexpr const char* kManagedRecordName = ".korvel-runtime.json";

// The last step of unpacking: the record for the final folder, inside the staging folder.
void writeManagedRecord(StagingFolder& staging, const korvel::Json& manifest, const std::filesystem::path& finalFolder);

// The manifest of a managed folder; throws when the folder is not one.
RuntimeManifest readManagedManifest(const std::filesystem::path& folder);

// Whether the folder, normalised lexically, is a managed installation. Never throws.
bool isManagedRuntime(const std::filesystem::path& folder) noexcept;

}  // namespace hub

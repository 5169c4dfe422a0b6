// Engine packages (korvel-runtime-v1): streamed once from beside the catalog, verified file by
// file and as a whole while they are unpacked into a staging folder, and removed again by
// exactly what a manifest lists.
#pragma once

#include <filesystem>
#include <string_view>

#include "runtimes/release_catalog.h"
#include "runtimes/runtime_manifest.h"

namespace hub {

// The folder a package is unpacked into, and what was created in it. While owned, dropping it
// removes what was created (failures ignored: what cannot be removed stays).
class StagingFolder {
public:
    // An empty folder its owner has just created.
    explicit StagingFolder(std::filesystem::path folder);
    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&& other) noexcept;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();

    std::filesystem::path path;
    RuntimeManifest created;  // folders and files in the order created
    bool owned = true;        // cleared by the owner once it has taken the folder over
    bool recordWritten = false;

private:
    void rollBack() noexcept;
};

// Fills the staging folder with the release's engine and its managed-installation record, which
// names the final folder the owner will rename the staging folder to. The whole-package hash runs
// on a helper thread that the call starts and joins before it returns or throws.
void fetchRuntimePackage(std::string_view catalog, const Release& release, StagingFolder& staging,
                         const std::filesystem::path& finalFolder);

// Removes the manifest's files, then its folders innermost first, then the record when asked,
// then the folder itself; missing files are no error.
void deleteRuntimeFiles(const std::filesystem::path& folder, const RuntimeManifest& manifest, bool withRecord);

}  // namespace hub

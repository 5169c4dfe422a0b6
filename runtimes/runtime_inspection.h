// Inspecting an engine folder against the manifest it was installed from before the hub deletes
// it: only the manifest's files (unchanged, not linked, not read-only, not open), its record,
// and the editor's own recognised files may be there. Recognised editor data stays open for the
// rest of the operation; screenshots, which may be many, are closed and known by identity. They
// are then moved to the Hub storage folder and the editor data is deleted.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/handle.h"
#include "runtimes/runtime_manifest.h"

namespace hub {

// One recognised file, held open; removed or moved only while its name still stands for it.
struct HeldFile {
    std::filesystem::path path;  // full path
    korvel::platform::Handle file;
    korvel::platform::FileIdentity identity;
};

// One recognised file, closed; moved only while its name still stands for it.
struct ClosedFile {
    std::filesystem::path path;  // full path
    korvel::platform::FileIdentity identity;
};

// Owned by the caller; dropping it closes every file it still holds.
struct RuntimeInspection {
    std::vector<HeldFile> kept;                               // layout, recent list, preview files
    std::map<std::filesystem::path, ClosedFile> screenshots;  // by relative path
    std::map<std::filesystem::path, std::string> restore;     // top-level layout and recent list
};

// The files that running processes hold open, mapped or run, sorted; another program's open
// file cannot be removed safely.
using FilesInUse = std::vector<korvel::platform::FileIdentity>;

// Walks the folder without following links; the first problem throws. Cache and Cache/Previews
// are added to the manifest's folders when present, so that they go with the engine.
RuntimeInspection inspectRuntime(const std::filesystem::path& folder, RuntimeManifest& manifest);

// Decides about one file the manifest does not list: a recognised editor file is kept open in
// the inspection and a screenshot is noted, anything else throws. Running out of descriptors
// throws "Cannot inspect " + the folder + " (system error N)".
void inspectUnlistedFile(RuntimeInspection& inspection, const std::filesystem::path& folder,
                         const std::filesystem::path& rel, const FilesInUse& inUse);

// The entry's path relative to the folder, computed on the text alone.
std::filesystem::path relativeEntryPath(const std::filesystem::path& entry, const std::filesystem::path& folder);

// Moves the screenshots into the storage folder's Editor folder, never over an existing file:
// a taken name gets "-1", "-2", ... before its extension.
void moveScreenshots(RuntimeInspection& inspection, const std::filesystem::path& home);

// Deletes the kept editor files and lets them go.
void removeEditorData(RuntimeInspection& inspection);

}  // namespace hub

// Hub update packages (korvel-hub-v1, the engine package container): a manifest, then the bodies
// of one hub version folder and optionally new root launchers, laid out as an installation root.
// Read only through the one descriptor that the checks opened.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/release.h"
#include "platform/path_chain.h"
#include "runtimes/runtime_manifest.h"
#include "runtimes/runtime_package.h"

namespace hub {

inline constexpr const char* kHubPackageFormat = "korvel-hub-v1";

// A package whose size, digest and metadata matched the release. Every later read goes through
// the chain's descriptor, never the path again, and the manifest read during the hash pass is
// the one the unpack follows.
struct HubPackage {
    korvel::platform::PathChain chain;
    RuntimeManifest manifest;
    std::uint64_t bodiesOffset = 0;
    std::string version;
};

// The files every hub version folder holds, relative to it.
std::array<std::string, 7> requiredHubFiles();

// Opens the package path through openPathChain: "Expected a local Hub installer" for a path that
// is not absolute and lexically normal or lies on a remote file system, "Unsafe Hub installer
// path" and "Cannot lock the Hub installer" for the chain's failures.
korvel::platform::PathChain lockHubPackage(const std::filesystem::path& path);

// Locks the package, then checks its size and SHA-256 ("Hub installer SHA-256 mismatch"), its
// manifest ("Invalid Hub update package") and its version folder's KorvelHub.json ("Missing Hub
// installer metadata", "Hub installer version does not match the catalog").
HubPackage verifyHubPackage(const std::filesystem::path& path, const Release& release);

// Unpacks the package into the empty staging folder: folders, then files 0755 created
// exclusively, each body checked against the manifest as it is written, all flushed. A body
// changed since the hash pass: "Korvel Hub installation failed".
void unpackHubPackage(const HubPackage& package, StagingFolder& staging);

}  // namespace hub

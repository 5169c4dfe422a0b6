// One project as the hub sees it, the files of a project folder that the hub reads, and the
// rules that recognise a Cloud working copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.h"

namespace hub {

inline constexpr const char* kManifestName = "Game.korvelproj";
inline constexpr const char* kManifestExtension = ".korvelproj";
inline constexpr const char* kPinFileName = "KorvelVersion.txt";
inline constexpr std::size_t kPinLimit = 128;

struct Project {
    std::filesystem::path file;  // the manifest, normalised
    std::string name;
    std::string version;   // the engine pin; empty when unpinned
    std::string endpoint;  // Cloud server of the link; empty without a marker
    std::string role;      // "Published" or "Draft"; empty without a marker
    bool favorite = false;
    bool exists = false;        // the manifest was read from disk
    std::int64_t opened = 0;    // seconds since 1970 of the last opening through the hub
    std::int64_t modified = 0;  // seconds since 1970 of the newest write among the key files
    std::string cloudId;
    std::int64_t revision = 0;
    std::int64_t markerTime = 0;  // marker's last write in 100 ns units since 1601
    bool workingCopy = false;
    bool preferProjectCover = false;

    // Whether the manifest stands at the canonical place of this Cloud project's checkouts.
    bool isCloudWorkingCopy() const;
    // Whether this is a linked working copy of the Cloud project `id` on the server `origin`.
    bool isLinkedTo(std::string_view origin, std::string_view id) const;
};

// The manifest a path the user gave stands for: the path normalised, with Game.korvelproj
// appended when it is an existing folder.
std::filesystem::path projectFile(const std::filesystem::path& path);

// The version in the bytes of KorvelVersion.txt: one exact version, optionally after a
// byte-order mark and before one line ending. Throws std::invalid_argument otherwise.
std::string parsePinnedVersion(std::string_view text);

// Whether a history entry lies where Cloud working copies do, judged by its path alone.
bool isCloudCopyEntry(const korvel::Json& entry);

}  // namespace hub

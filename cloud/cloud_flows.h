// Cloud project flows: checking out, connecting, disconnecting, getting the latest draft and
// saving drafts, each a one-shot run of the engine's editor after the hub's own checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/command_line.h"
#include "core/hub.h"
#include "core/json.h"
#include "core/missing_version.h"
#include "core/project.h"

namespace hub {

// The account's record of the Cloud project on the server; throws when the account's list does
// not hold it.
korvel::Json findCloudProject(const std::string& origin, const std::string& id);

// The bare editor (no arguments) of the engine the draft needs: the requested version, else the
// engine of the Cloud manifest of that revision (0: the latest draft), else any. An expected
// draft must still match the manifest and be older than the requested version.
korvel::LaunchCommand cloudEditorCommand(Hub& hub, const std::string& origin, const std::string& id,
                                         std::uint64_t revision, const std::string& version,
                                         const std::optional<ExpectedDraft>& expected);

// Checks the project out into the folder with the plan's editor; a copy of an earlier revision
// is detached at once. Returns the new working copy as tracked.
Project cloudCheckout(Hub& hub, const korvel::LaunchCommand& plan, const std::string& origin, const std::string& id,
                      const std::filesystem::path& folder, std::uint64_t revision);

// Connects the local project to the Cloud project `id`, or, with an empty id, to a new Cloud
// project named `newName` (empty: the project's own name).
Project cloudConnect(Hub& hub, const std::filesystem::path& projectPath, const std::string& id,
                     const std::string& newName);

// Detaches the project from the Cloud project `id`, which must be the one it is connected to.
Project cloudDisconnect(Hub& hub, const Project& project, const std::string& id);

// Brings an author's working copy of this server up to the latest draft.
Project cloudPull(Hub& hub, const Project& project);

// Saves the connected project as a new draft.
Project cloudSaveDraft(Hub& hub, const Project& project);

}  // namespace hub

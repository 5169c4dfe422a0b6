// Opening project links: a Git link resolved by the editor, or a Cloud link that reuses a
// trusted local copy or downloads a new one into a folder the user picks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hub.h"
#include "core/json.h"
#include "core/missing_version.h"
#include "core/project.h"

namespace hub {

inline constexpr std::string_view kCloudLinkPrefix = "korvel-project://cloud/";

// Throws std::invalid_argument when the link is not an acceptable Git or Cloud link.
void checkProjectLink(std::string_view link);

// The project the link brings onto this machine, tracked in the history; nothing when the user
// cancelled. The version (empty: none) and the expected draft apply to Cloud downloads only.
std::optional<Project> openProjectLink(Hub& hub, std::string_view link, const std::string& version,
                                       const std::optional<ExpectedDraft>& expected);

// The local copy of the account's Cloud project record to reuse, if any; throws when only
// copies that must not be reused exist.
std::optional<Project> checkLocalCopy(const std::vector<Project>& projects, const std::string& origin,
                                      const korvel::Json& record);

// Asks the user whether to open the working copy; true only for Yes. Throws when the question
// cannot be shown.
bool confirmWorkingCopy(const Project& copy, std::int64_t latestRevision);

// The text of that question.
std::string workingCopyQuestion(const Project& copy, std::int64_t latestRevision);

// The new folder the user names for a download from the server; empty when cancelled. Throws
// when the picker cannot be shown.
std::filesystem::path chooseCloudFolder(const std::string& serverLabel, const korvel::Json& record);

// The folder name the picker proposes for the Cloud project record.
std::string initialFolderName(const korvel::Json& record);

// The manifest path the editor wrote into the link result file.
std::filesystem::path readResolvedProject(const std::filesystem::path& resultFile);

// A new link result file's name: "resolve-{GUID}.txt" with a random GUID.
std::string linkResultName();

}  // namespace hub

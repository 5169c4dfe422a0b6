// Where this user's data and runtime files live, and where the running program is.
#pragma once

#include <filesystem>
#include <optional>

namespace korvel::platform {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; none when neither is
// known.
std::optional<std::filesystem::path> dataHome();

// Full path of the running program's file; none when it cannot be read whole.
std::optional<std::filesystem::path> executablePath();

// Where this user's named locks go, without creating anything: $XDG_RUNTIME_DIR/korvel when that
// variable is an absolute path; else loginRoot/UID/korvel when loginRoot/UID is a folder of this
// user with mode 0700 and not a link, as the login manager makes it under /run/user (an agent
// starts its MCP servers without the variable, yet they must meet the user's other programs);
// else /tmp/korvel-UID.
std::filesystem::path runtimeFolderUnder(const std::filesystem::path& loginRoot);

// The private folder of this user's named locks: runtimeFolderUnder("/run/user"). Created with
// mode 0700 when missing; throws std::system_error unless it is a folder of this user and not a
// link.
std::filesystem::path runtimeFolder();

}  // namespace korvel::platform

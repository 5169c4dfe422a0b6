// The user's session bus for a program started without DBUS_SESSION_BUS_ADDRESS (by an agent or
// a service with a short fixed environment), where the user's session keeps it in a known place.
#pragma once

#include <filesystem>

namespace korvel::platform {

// When DBUS_SESSION_BUS_ADDRESS is unset and /run/user/<uid>/bus is a socket (not a link) owned
// by this user, sets the variable to it, for the process and the children it starts. Call only
// while the process has a single thread: it changes the environment.
void adoptUserSessionBus();
// The same with `userFolders` in place of /run/user.
void adoptUserSessionBus(const std::filesystem::path& userFolders);

}  // namespace korvel::platform

/*
 * Maps a server and project id to one named lock, which the returned object then owns.
 */
#include "opening/project_reservation.h"

#include <stdexcept>
#include <system_error>

#include "core/sha256.h"
#include "platform/lock.h"

namespace hub {

ProjectReservation reserveProject(const std::string& origin, const std::string& projectId) {
    if (projectId.empty()) return ProjectReservation();
    // The newline marks where the origin ends: without it "ab" with "c" and "a" with "bc" would
    // share a lock.
    const std::string name = "Korvel.Hub.Open." + korvel::sha256Hex(origin + "\n" + projectId);
    std::optional<korvel::platform::Handle> lock;
    try {
        lock = korvel::platform::tryNamedLock(name);
    } catch (const std::system_error&) {
        throw std::runtime_error("Cannot reserve this Cloud project");
    }
    if (!lock) throw std::runtime_error("This project is already opening.");
    return ProjectReservation(std::move(*lock));
}

}  // namespace hub

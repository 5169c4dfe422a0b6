// Reserving a Cloud project for one flow at a time across the programs of this user.
#pragma once

#include <optional>
#include <string>

#include "platform/handle.h"

namespace hub {

// Holds the reservation while it lives; an empty one reserves nothing.
class ProjectReservation {
public:
    ProjectReservation() = default;
    explicit ProjectReservation(korvel::platform::Handle lock) : lock_(std::move(lock)) {}
    bool holds() const { return static_cast<bool>(lock_); }

private:
    korvel::platform::Handle lock_;
};

// Reserves the project `projectId` of the server `origin`, or fails at once when another flow
// holds it; an empty id reserves nothing.
ProjectReservation reserveProject(const std::string& origin, const std::string& projectId);

}  // namespace hub

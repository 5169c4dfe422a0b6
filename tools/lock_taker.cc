// Test program that takes one lock of the system and says whether it got it, then exits (which
// lets the lock go). The first argument picks the lock:
//   file PATH           a lock file, waited for as usual
//   named NAME          a named lock of this user
//   project ORIGIN ID   a Cloud project reservation
//   versions FOLDER     the lock of a versions folder
// It prints "taken", "busy" (a named lock held elsewhere) or the failure's message.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "opening/project_reservation.h"
#include "core/lock_file.h"
#include "platform/lock.h"
#include "runtimes/versions_lock.h"

namespace {

// What taking the lock came to; none for arguments that name no lock.
std::optional<std::string> take(int argc, char** argv) {
    const std::string_view kind = argc > 2 ? argv[1] : "";
    try {
        if (kind == "file" && argc == 3) {
            const hub::LockFile lock = hub::lockFile(argv[2]);
            return "taken";
        }
        if (kind == "named" && argc == 3) {
            return korvel::platform::tryNamedLock(argv[2]) ? "taken" : "busy";
        }
        if (kind == "project" && argc == 4) {
            const hub::ProjectReservation reservation = hub::reserveProject(argv[2], argv[3]);
            return "taken";
        }
        if (kind == "versions" && argc == 3) {
            const hub::LockFile lock = hub::lockVersions(argv[2]);
            return "taken";
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::string> outcome = take(argc, argv);
    if (!outcome) {
        std::fprintf(stderr, "usage: lock_taker file PATH | named NAME | project ORIGIN ID | versions FOLDER\n");
        return 2;
    }
    std::printf("%s\n", outcome->c_str());
    return 0;
}

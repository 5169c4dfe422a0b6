/*
 * Points DBUS_SESSION_BUS_ADDRESS at the user's own bus socket when the variable is unset and the
 * socket passes the checks; otherwise the environment stays as it was.
 */
#include "platform/session_bus.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace korvel::platform {

namespace {

// A D-Bus address value: bytes outside the optionally-escaped set are written as %XX.
std::string addressValue(const std::string& path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string value;
    for (const char c : path) {
        // Made unsigned first, since a negative char would give a negative index into kHex below.
        // A space, 0x20, becomes "%20".
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        if (plain) {
            value.push_back(c);
        } else {
            value.push_back('%');
            value.push_back(kHex[byte >> 4]);
            value.push_back(kHex[byte & 0xF]);
        }
    }
    return value;
}

}  // namespace

void adoptUserSessionBus() { adoptUserSessionBus("/run/user"); }

void adoptUserSessionBus(const std::filesystem::path& userFolders) {
    // A variable that is set but empty counts as set and is left alone.
    if (::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
    const uid_t user = ::getuid();
    const std::filesystem::path socket = userFolders / std::to_string(user) / "bus";
    struct stat status {};
    // lstat does not follow a link, so a link in place of the socket fails the S_ISSOCK test even
    // if it leads to one.
    if (::lstat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != user) return;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + addressValue(socket.string())).c_str(), 0);
}

}  // namespace korvel::platform

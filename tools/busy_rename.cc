// Test program over the library: makes a folder busy the way the system refuses to rename it
// (a mount point, in a private mount namespace of its own), then renames it as engine folders
// are renamed.
//   busy_rename FROM TO
// Prints "renamed" or the failure's message on standard output and exits with 0 or 1; exits
// with 3 when this system allows no private mount namespace.
#include <sched.h>
#include <sys/mount.h>

#include <cstdio>
#include <exception>

#include "runtimes/engine_rename.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: busy_rename FROM TO\n");
        return 2;
    }
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(argv[1], argv[1], nullptr, MS_BIND, nullptr) != 0) {
        return 3;
    }
    try {
        hub::renameEngineFolder(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    std::printf("renamed\n");
    return 0;
}

// Test program over the library alone: installs, repairs or removes one engine version, so that
// tests can kill it at a chosen point or race it against another process.
//   install_driver install|repair CATALOG VERSION VERSIONS
//   install_driver remove VERSION VERSIONS
// Prints "done" or the failure's message on standard output and exits with 0 or 1.
#include <cstdio>
#include <exception>
#include <string_view>

#include "runtimes/version_install.h"
#include "runtimes/version_removal.h"

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    try {
        if ((mode == "install" || mode == "repair") && argc == 5) {
            hub::installVersion(argv[2], argv[3], argv[4], mode == "repair");
        } else if (mode == "remove" && argc == 4) {
            hub::uninstallVersion(argv[2], argv[3]);
        } else {
            std::fprintf(stderr,
                         "usage: install_driver install|repair CATALOG VERSION VERSIONS | remove VERSION VERSIONS\n");
            return 2;
        }
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    std::printf("done\n");
    return 0;
}

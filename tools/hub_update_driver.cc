// Test program over the library alone: the install step of a hub update, from a catalog's hub
// entry and its package to the activated version, so that tests can kill it at a named step.
//   hub_update_driver CATALOG CHANNEL PUBLIC_KEY ROOT PACKAGE [STEP]
// The hub entry of the catalog for the channel is checked against the public key (64 hex
// digits), then the package is installed over the installation root. With STEP the driver stops
// itself (SIGSTOP) once that step is done, for the test to kill it there. Prints "done" or the
// failure's message on standard output and exits with 0 or 1.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "runtimes/hub_update_install.h"
#include "runtimes/hub_update_signature.h"
#include "runtimes/release_catalog.h"

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: hub_update_driver CATALOG CHANNEL PUBLIC_KEY ROOT PACKAGE [STEP]\n");
        return 2;
    }
    const std::string_view stopAt = argc == 7 ? argv[6] : "";
    try {
        const std::optional<hub::Release> release = hub::parseHubRelease(argv[1], nullptr, argv[2]);
        if (!release) throw std::runtime_error("The catalog describes no Hub release.");
        hub::verifyHubUpdateSignature(*release, argv[3]);
        hub::installHubPackage(argv[4], argv[5], *release, [&](std::string_view step) {
            if (step == stopAt) ::raise(SIGSTOP);
        });
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    std::printf("done\n");
    return 0;
}

// Test program over the library alone: saves a fixed token for the current Korvel Cloud server,
// or prints the stored one, in a process whose environment the test chooses (such as a session
// bus that cannot be reached).
//   token_store save|load [user-folders]
// With user-folders, the user's session bus is first looked for under it, as the programs look
// under /run/user.
// Prints "saved", the stored token ("none" when there is none) or the failure's message, and
// exits with 0 or 1.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "cloud/cloud_token.h"
#include "platform/session_bus.h"

int main(int argc, char** argv) {
    const std::string_view mode = argc == 2 || argc == 3 ? argv[1] : "";
    if (argc == 3) korvel::platform::adoptUserSessionBus(argv[2]);
    try {
        const korvel::cloud::Endpoint server = korvel::cloud::endpoint("");
        if (mode == "save") {
            korvel::cloud::saveToken(server, "Korvel-test-token");
            std::printf("saved\n");
        } else if (mode == "load") {
            const std::string token = korvel::cloud::loadToken(server);
            std::printf("%s\n", token.empty() ? "none" : token.c_str());
        } else {
            std::fprintf(stderr, "usage: token_store save|load [user-folders]\n");
            return 2;
        }
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}

// Test program over the library alone: saves a fixed token for the current Korvel Cloud server,
// or prints the stored one, in a process whose environment the test chooses (such as a session
// bus that cannot be reached).
//   token_store save|load
// Prints "saved", the stored token ("none" when there is none) or the failure's message, and
// exits with 0 or 1.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "cloud/cloud_token.h"

int main(int argc, char** argv) {
    const std::string_view mode = argc == 2 ? argv[1] : "";
    try {
        const korvel::cloud::Endpoint server = korvel::cloud::endpoint("");
        if (mode == "save") {
            korvel::cloud::saveToken(server, "Korvel-test-token");
            std::printf("saved\n");
        } else if (mode == "load") {
            const std::string token = korvel::cloud::loadToken(server);
            std::printf("%s\n", token.empty() ? "none" : token.c_str());
        } else {
            std::fprintf(stderr, "usage: token_store save|load\n");
            return 2;
        }
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    return 0;
}
